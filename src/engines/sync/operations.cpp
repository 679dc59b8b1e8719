#include "engines/sync/operations.h"

#include "engines/sync/allotment_upload.h"
#include "engines/sync/answer_readers.h"
#include "engines/sync/booking_import.h"
#include "engines/sync/channel_table.h"
#include "engines/sync/dnr_download.h"
#include "engines/sync/extras_upload.h"
#include "engines/sync/hoe_download.h"
#include "engines/sync/housekeeping_exchange.h"
#include "engines/sync/howo_download.h"
#include "engines/sync/hw_download.h"
#include "engines/sync/nelv_download.h"
#include "engines/sync/mr_upload.h"
#include "engines/sync/ntak_report.h"
#include "engines/sync/participants_import.h"
#include "engines/sync/price_upload.h"
#include "engines/sync/roomkeys_import.h"
#include "engines/sync/review_requests.h"
#include "engines/sync/run_context.h"
#include "engines/sync/unit_upload.h"
#include "engines/sync/webcheckin_upload.h"

namespace engines::sync {

void register_operations()
{
    // the own booking server ("A"), the partner engine ("E") and Hostelworld ("H")
    const auto prepared = [](void (*init)(run_context&)) {
        return [init](run_context& run) {
            init(run);
            return 0;
        };
    };
    channel_table::add(QStringLiteral("control_init_nelv"), prepared(control_init_nelv));
    channel_table::add(QStringLiteral("internet_one_download_nelv"), internet_one_download_nelv);
    channel_table::add(QStringLiteral("control_init_hoe"), prepared(control_init_hoe));
    channel_table::add(QStringLiteral("internet_one_download_hoe"), internet_one_download_hoe);
    channel_table::add(QStringLiteral("control_init_howo"), prepared(control_init_howo));
    channel_table::add(QStringLiteral("internet_one_download_howo"), internet_one_download_howo);
    // the socket protocol ("W") and the tourism report ("N")
    channel_table::add(QStringLiteral("init_socket"), prepared(init_socket));
    channel_table::add(QStringLiteral("control_init_hw"), prepared(control_init_hw));
    channel_table::add(QStringLiteral("internet_one_download_hw"), internet_one_download_hw);
    channel_table::add(QStringLiteral("internet_one_download_ntak"), internet_one_download_ntak);
    // a booking that could not be stored ends the run after its error was reported
    channel_table::add(QStringLiteral("create_main"), [](run_context& run) {
        return create_main(run, run.booking_error(), run.booking_error_param()) ? 1 : -1;
    });
    // the web payments a stopped run left owed, before the connection's new bookings
    channel_table::add(QStringLiteral("internet_pending_payments"), [](run_context& run) {
        booking_import imp(run);
        return imp.pending_payments();
    });
    // the block's uploads: allotments (also Hostelworld's), prices, extras and units
    channel_table::add(QStringLiteral("internet_one_upload"), internet_one_upload);
    channel_table::add(QStringLiteral("internet_one_upload_prices"), internet_one_upload_prices);
    channel_table::add(QStringLiteral("internet_one_upload_extras"), internet_one_upload_extras);
    channel_table::add(QStringLiteral("internet_one_upload_units"), internet_one_upload_units);
    // the own server's web services: housekeeping, the do-not-rent list, and the answers of
    // the booking kinds "2" (web check-in participants) and "3" (mobile door keys)
    channel_table::add(QStringLiteral("internet_one_upload_hk"), internet_one_upload_hk);
    channel_table::add(QStringLiteral("internet_one_upload_dn"), internet_one_upload_dn);
    answer_readers::participants() = create_participants;
    answer_readers::roomkeys() = create_roomkeys;
    channel_table::add(QStringLiteral("internet_one_upload_mr"), internet_one_upload_mr);
    channel_table::add(QStringLiteral("internet_one_upload_tripadv"), internet_one_upload_tripadv);
    channel_table::add(QStringLiteral("internet_one_upload_wr"), internet_one_upload_wr);
}

}  // namespace engines::sync
