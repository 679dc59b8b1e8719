namespace hq_db_lib { int anchor = 0; }
