;:: Koravista V3.1 Start
;
(defun C:tips()(C:KVTIPS))
(defun C:dd()(C:KVDIM))
(defun C:hh()(C:KVHELP))
;
;:: Koravista V3.1 End 
