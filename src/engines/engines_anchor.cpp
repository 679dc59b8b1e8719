// placeholder so the library is never empty
namespace hq_engines_lib { int anchor = 0; }
