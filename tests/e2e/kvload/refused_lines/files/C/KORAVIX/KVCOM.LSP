;:: Koravista V3.1 Start
;
(defun C:dd()(C:KVDIM))
;
;:: Koravista V3.1 End 
