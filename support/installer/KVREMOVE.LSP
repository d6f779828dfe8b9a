;;; Koravista removal. Load the installer first, (arxload "kvstub14") or
;;; (xload "kvinstall"), then (load "KVREMOVE.LSP"). The installation is
;;; found through the registry or KORAPATH.DAT; the start-up files and the
;;; menu keep everything that is not the product's.
(defun kora-remove (/ dir rc lsp ini mnu edits)
  ;; The module is loaded at start-up: unloaded first, its file can go.
  (arxunload "koravix" nil)
  (setq dir (KORA:setpathu "" ""))
  (setq rc (KORA:CPPATH "1" dir dir))
  (setq lsp (KORA:acadlsp dir ""))
  (setq ini (KORA:acadini dir ""))
  (setq mnu (KORA:acadmnu dir))
  (KORA:acadpath dir "")
  (KORA:unloadmenu)
  ;; Complete only when every listed file is gone and the start-up files
  ;; and the menu hold nothing of the product; otherwise the lines above
  ;; name what is left.
  (setq edits (and (= lsp 99) (/= ini -2) (member mnu '(0 99))))
  (cond
    ((and (= rc 99) edits) (princ "\nKoravista: removal complete.\n"))
    ((and (= rc 0) edits) (princ "\nKoravista: no installation found.\n"))
    (T (princ "\nKoravista: removal incomplete; what is left is named above.\n")))
  (princ))

(kora-remove)
(princ)
