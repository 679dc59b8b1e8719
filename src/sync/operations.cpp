#include "sync/operations.h"

#include "sync/booking_import.h"
#include "sync/channel_table.h"
#include "sync/hw_download.h"
#include "sync/ntak_report.h"
#include "sync/run_context.h"

namespace channels {

void register_operations()
{
    // the socket protocol ("W") and the tourism report ("N")
    channel_table::add(QStringLiteral("init_socket"), [](run_context& run) {
        init_socket(run);
        return 0;
    });
    channel_table::add(QStringLiteral("control_init_hw"), [](run_context& run) {
        control_init_hw(run);
        return 0;
    });
    channel_table::add(QStringLiteral("internet_one_download_hw"), internet_one_download_hw);
    channel_table::add(QStringLiteral("internet_one_download_ntak"), internet_one_download_ntak);
    // a booking that could not be stored ends the run after its error was reported
    channel_table::add(QStringLiteral("create_main"), [](run_context& run) {
        return create_main(run, run.booking_error(), run.booking_error_param()) ? 1 : -1;
    });
}

}  // namespace channels
