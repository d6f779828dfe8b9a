;;; Koravista installation. Load the installer first, (arxload "kvstub14")
;;; on release 14 or (xload "kvinstall") on release 13, set KORA-SOURCE to
;;; the folder that holds this file and its dir.txt (and KORA-DEST to skip
;;; the question for the install folder), then (load "KVSETUP.LSP").
(defun kora-say (text) (princ (strcat "\nKoravista: " text)))

(defun kora-install (src / dest rc module lsp)
  ;; The folder: an earlier installation's, else KORAVIX on AutoCAD's drive,
  ;; unless the caller chose one.
  (setq dest (KORA:setpath src ""))
  (if kora-dest (setq dest kora-dest) (setq dest (KORA:browsepath dest)))
  (kora-say (strcat "installing from " src " to " dest))
  (kora-say (strcat (rtos (KORA:PATHSZ src) 2 2) " MB to copy"))
  (if (< (KORA:MKDIR dest) 0)
    (kora-say (strcat "cannot create " dest))
    (progn
      (setq rc (KORA:CPPATH "0" src dest))
      (cond
        ((= rc 1)
          (setq lsp (KORA:acadlsp dest ""))
          (KORA:acadini dest "")
          (KORA:acadmnu dest)
          (setq rc (KORA:acadpath dest ""))
          (KORA:unloadmenu)
          ;; The module is loaded now only when it is part of this copy.
          (setq module (strcat dest "\\KORAVIX.ARX"))
          (if (findfile module)
            (KORA:loadkora module)
            (kora-say "the module file is not in this distribution; it is not loaded."))
          ;; Without its start-up block the product does not start.
          (if (member lsp '(0 1 2 3))
            (kora-say "installation complete.\n")
            (kora-say "installation incomplete: ACAD.LSP does not start the product (see above).\n")))
        ((= rc -9) (kora-say "a file could not be written (disk full?); installation stopped.\n"))
        (T (kora-say "the file list was refused; nothing was installed.\n")))))
  (princ))

(if kora-source
  (kora-install kora-source)
  (kora-say "set KORA-SOURCE to the installation folder first.\n"))
(princ)
