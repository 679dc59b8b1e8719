// review_activation: the configuration rows by which a house takes part in review requests
// of the outside review service, without a widget. Activation adds the codes of list
// `tripadv` (the house's location id, the shared settings), the consent field's codes and
// the message rows the reservation form and the unattended upload read; a code that exists
// is never changed, so a second house adds only its own location id. Declining writes the
// house's code "*NO".
//
// The service's partner key and host name are installation data: they lie in the
// installation's owner-only secrets file (framework::device_secrets, names "tripadv.apikey"
// and "tripadv.server"), and the code "apikey" holds only the mark "*hqdevices", so the key
// is never shown, never in the configuration tables, their packages or the logs. The consent
// field must be a text field ruser01 .. ruserNN of s_reser; an empty one refuses the
// activation. Text rows that exist are changed only by an expert (level 30 and above); every
// row written goes to the run log (field, code and writer; never a secret).
#pragma once

#include <QString>
#include <QStringList>

#include "framework/framework_fwd.h"
#include "framework/globals.h"
#include "framework/house_key.h"
#include "platform/db/db_fwd.h"

namespace engines::correspondence {

class review_activation {
public:
    static QString secret_mark() { return QStringLiteral("*hqdevices"); }

    review_activation(db::session& s, nelv& config, const framework::house_key& house, const framework::globals& state);

    // The dialog is offered: the house has no code of list tripadv.
    bool offered();
    // The stored omit list (code "regomit"), trimmed; nothing when there is none.
    bool stored_omit(QString& list);

    struct request {
        QString locationid;
        QString agrfield = QStringLiteral("ruser07");
        QString regomit = QStringLiteral("21");
    };
    // Why a request is refused (empty: it may be written).
    QString refusal(const request& r) const;
    // Writes the rows; false (nothing written) when refused.
    bool activate(const request& r);
    void decline();

    // The distinct languages of the code descriptions and of the text table.
    QStringList code_languages();
    QStringList label_languages();

    // One code row and its descriptions in every language of the code descriptions, unless
    // the code exists. True when it was added.
    bool save_code(const QString& field, const QString& code, const QString& control, const QString& description);
    // The text row of a field in every language of the text table: added where missing,
    // changed where it exists only for an expert.
    void save_label(const QString& section, const QString& field, const QString& label, const QString& errorm,
                    const QString& german_label = {}, const QString& german_errorm = {});

private:
    bool code_exists(const QString& field, const QString& code);
    void audit(const QString& what);

    db::session& s_;
    const framework::globals& state_;
    nelv& config_;
    framework::house_key house_;
    QStringList code_languages_;
};

}  // namespace engines::correspondence
