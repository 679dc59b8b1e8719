namespace hq_os_lib { int anchor = 0; }
