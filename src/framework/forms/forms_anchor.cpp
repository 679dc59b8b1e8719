// placeholder so the library is never empty
namespace hq_forms_lib { int anchor = 0; }
