// channel_table: the operations a run calls by name, each `int (engines::sync::run_context&)`:
// the channel preparations (control_init_<type>), the downloads (internet_one_download_<type>),
// the uploads of a block (internet_one_upload_prices, _extras, _mr, _hk, _wr, _dn, _tripadv,
// internet_one_upload, internet_one_upload_units), init_socket and the booking import's
// create_main. Each library that builds one registers it once, at start, with
// `static const bool registered = engines::sync::channel_table::add("internet_one_download_nelv", fn);`
// or from its register function. A name nobody registered counts as done with 0: a download
// that brought no booking, an upload with nothing to send.
#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "engines/sync/sync_fwd.h"

namespace engines::sync {

class channel_table {
public:
    using operation = std::function<int(run_context&)>;

    // Registers (or replaces) the operation of `name`; true, for a static initialiser.
    static bool add(const QString& name, operation op);
    static void remove(const QString& name);
    static bool has(const QString& name);
    // The registered operation's result, or `absent` when there is none.
    static int call(const QString& name, run_context& run, int absent = 0);
    static QStringList names();
};

}  // namespace engines::sync
