;;; Koravista removal. Load the installer first, (arxload "kvstub14") or
;;; (xload "kvinstall"), then (load "KVREMOVE.LSP"). The installation is
;;; found through the registry or KORAPATH.DAT; the start-up files and the
;;; menu keep everything that is not the product's.
(defun kora-remove (/ dir)
  ;; The module is loaded at start-up: unloaded first, its file can go.
  (arxunload "koravix" nil)
  (setq dir (KORA:setpathu "" ""))
  (KORA:CPPATH "1" dir dir)
  (KORA:acadlsp dir "")
  (KORA:acadini dir "")
  (KORA:acadmnu dir)
  (KORA:acadpath dir "")
  (KORA:unloadmenu)
  (princ "\nKoravista: removal complete.\n")
  (princ))

(kora-remove)
(princ)
