// fiscal_de: the German signature device as the desk's bookings use it (houses whose fiscal
// mode s_firm.sigcreate is "6"). Each call reads what it needs afresh: the desk's entry of
// code list "germany1" (the device's configuration, devices::tse_config), the code
// "exclude" of list "germany" (desks that work without a device), the outage setting
// g_tseausfall, the machines and program folders signing may run from (g_tsehosts,
// g_tsepaths), the installation's device secrets and the signature error file.
//
// - sign(): one transaction signed on the desk's device; the signature record
//   "V0;client;type;data;number;counter;start;log;algorithm;unixTime;signature;public key".
//   An excluded desk gets an empty record, an outage the outage text, both as success.
//   Refused, in German: outside the signing machines and folders, automatic desk opening on,
//   the house's own numbering, a head numbered by its form, no configuration.
// - set_time(): log on, set the device's time, log off.
// - store_info(): the device's storage information and log certificate; its s_tse row
//   (serial in upper-case hexadecimal) is appended to the caller's buffer when missing.
// - export_day(): the daily export of what the device signed since the last one, up to
//   yesterday 23:59:59, into the folder of general setting "tseexport"; the counter row
//   "tse-<desk>" keeps where the next export starts.
// Device and transport failures are appended to the signature error file.
#pragma once

#include <functional>

#include <QDateTime>
#include <QString>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "platform/db/db_fwd.h"
#include "platform/xbase/decimal.h"

namespace engines::money {

class fiscal_de {
public:
    // What the signing looks at of the calling form, beside the configuration.
    struct form_state {
        bool own_numbering = false;        // s_firm.invno_st "Y"
        xbase::decimal head_jinvno;        // the current s_jhead's receipt number
        std::function<void(bool shown)> busy;   // the page-1 label "tse" of the form, during the export
        // From the session's cursors s_firm and s_jhead, where they stand.
        static form_state of(nelv& n);
    };

    static constexpr long long form_numbered = 50000000;   // receipt numbers of own numbering and above

    explicit fiscal_de(nelv& n, const framework::globals& state);

    // The trimmed control text of the desk's "germany1" entry, empty without one.
    QString config_of(const QString& desk);
    // Whether the desk works without a device: its code is one of the codes listed in the
    // control text of code "exclude" of list "germany" (whole codes, not a part of one; a run
    // of three-character codes written without separators names each of them).
    bool excluded(const QString& desk);
    static bool listed(const QString& list, const QString& desk);

    bool sign(const QString& process_type, const QString& process_data, const QString& config, QString& signature,
              const form_state& form, const QString& desk);
    bool set_time(const QString& config, QString& signature, const QString& desk = {});
    bool store_info(const QString& config, QString& message, db::cursor& s_tse);
    bool export_day(QString& message, const form_state& form, const QString& desk);

    // Amounts as process data writes them: two decimals, a point, no grouping, "-" in front.
    static QString amount(const xbase::decimal& v);

    // The texts of the refusals.
    static QString not_configured() { return QStringLiteral("TSE für diese Kasse nicht konfiguriert!"); }
    static QString no_export_folder() { return QStringLiteral("Export-Pfad TSE nicht konfiguriert!"); }

private:
    bool device_failed(const QString& desk, const QString& what, const QString& text, QString& out);
    QString secret_for(const QString& config_device, const QString& client);
    nelv& n_;
    const framework::globals& state_;
};

}  // namespace engines::money
