// placeholder so the library is never empty
namespace hq_framework_lib { int anchor = 0; }
