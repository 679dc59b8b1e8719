namespace hq_expr_lib { int anchor = 0; }
