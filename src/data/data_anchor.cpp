// placeholder so the library is never empty
namespace hq_data_lib { int anchor = 0; }
