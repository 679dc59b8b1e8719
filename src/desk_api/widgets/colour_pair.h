// colour_pair: the background and text colour of a record (two number fields holding
// red + 256 x green + 65536 x blue), chosen with the buttons `i_button_b` and `i_button_f` in
// the system's colour dialog while the form edits, and shown on a sample "AB" beside them.
#pragma once

#include <functional>

#include <QColor>
#include <QObject>
#include <QString>

#include "framework/forms/form_builder.h"
#include "framework/forms/forms_fwd.h"
#include "platform/db/db_fwd.h"

class QLabel;

namespace desk_api {

class colour_pair : public QObject {
    Q_OBJECT

public:
    colour_pair(forms::config_editor& form, std::function<db::cursor&()> record, QString back_field = QStringLiteral("bcolor"),
                QString fore_field = QStringLiteral("fcolor"));

    // The row under `prompt`: the two buttons and the sample.
    forms::page_item row(const QString& prompt = QStringLiteral("color"));
    // Stores a colour as the dialog would; false when the form is not editing a record.
    bool set(bool background, long long rgb);
    void refresh();  // the sample from the record

    // The dialog; a test puts its own chooser here (an invalid colour: cancelled).
    std::function<QColor(const QColor& start)> choose;

    static QColor colour_of(long long rgb);
    static long long rgb_of(const QColor& c);

private:
    void clicked(bool background);

    forms::config_editor& form_;
    std::function<db::cursor&()> record_;
    QString back_, fore_;
    QLabel* sample_ = nullptr;
};

}  // namespace desk_api
