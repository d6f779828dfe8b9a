; list functions and functions as values
(setq l '(1 2.5 "s" (a . b) (1 2 . 3)))
(mapcar '(lambda (x) (type x)) l)
(apply '+ (mapcar '1+ '(1 2 3)))
(foreach x (reverse l) (princ x))
(subst 'x 'b (append l (list (cons 'b nil))))
(assoc 8 '((0 . "LINE") (8 . "0")))
(nth 2 l) (cadr l) (cdddr l) (length l) (member "s" l) (last l)
(equal '(1.0 2.0) '(1.0 2.0001) 0.01)
