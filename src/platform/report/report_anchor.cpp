// placeholder so the library is never empty
namespace hq_report_lib { int anchor = 0; }
