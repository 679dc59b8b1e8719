// placeholder so the library is never empty
namespace hq_shell_lib { int anchor = 0; }
