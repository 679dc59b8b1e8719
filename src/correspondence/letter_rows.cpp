/*
 * Builds the addressee rows and wires their clipboard buttons and a print button for a dialog that
 * owns the widgets' pointers. addressee_rows holds references to those pointers: placing the
 * result of rows() fills them, and wire() reads them, so wire() comes second.
 */
#include "correspondence/letter_rows.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "framework/forms/nelvcmdbutton.h"
#include "framework/forms/nelvform.h"
#include "framework/forms/output_menu.h"

namespace correspondence {

forms::page_item letter_box(const QString& name, QLineEdit*& out, bool editable)
{
    // The widget is created later, when the builder calls this function; until then `out` keeps
    // its old value, and the variable behind it must still exist.
    return forms::widget([name, &out, editable](QWidget* p) -> QWidget* {
               out = new QLineEdit(p);
               out->setObjectName(name);
               out->setReadOnly(!editable);
               if (!editable)
                   out->setFocusPolicy(Qt::NoFocus);
               return out;
           })
        .stretch(1);
}

// Can be const although placing the rows sets the pointers: the members are references, and what
// they refer to may still change.
std::vector<forms::page_item> addressee_rows::rows() const
{
    using forms::make;
    using forms::row;
    return {row(QStringLiteral("fax"), {letter_box(QStringLiteral("i_fax"), fax), make<nelvcmdbutton>(QStringLiteral("cmdclipf")).into(clip_fax)}),
            row(QStringLiteral("email"),
                {letter_box(QStringLiteral("i_email"), email), make<nelvcmdbutton>(QStringLiteral("cmdclipe")).into(clip_email)}),
            row(QStringLiteral("subject"),
                {letter_box(QStringLiteral("i_subject"), subject, true), make<nelvcmdbutton>(QStringLiteral("cmdclips")).into(clip_subject)})};
}

void addressee_rows::wire(QObject& dialog) const
{
    const auto clip = [](const QString& text) { QApplication::clipboard()->setText(text); };
    // The pointers are copied out, so the connections do not depend on this addressee_rows, which
    // may be a temporary.
    QLineEdit* f = fax;
    QLineEdit* e = email;
    QLineEdit* s = subject;
    // With the dialog as context object, Qt drops the connection when the dialog is destroyed.
    QObject::connect(clip_fax, &QPushButton::clicked, &dialog, [f, clip] { clip(f->text().trimmed()); });
    QObject::connect(clip_email, &QPushButton::clicked, &dialog, [e, clip] { clip(e->text().trimmed()); });
    QObject::connect(clip_subject, &QPushButton::clicked, &dialog, [e, s, clip] { clip(e->text().trimmed() + u' ' + s->text().trimmed()); });
}

void wire_print_button(nelvform& dialog, nelvcmdbutton& button, std::function<void(const QString& printer, const QString& exported)> out)
{
    const auto yes_no = [](bool y) { return y ? QStringLiteral("Y") : QStringLiteral("N"); };
    QObject::connect(&button, &QPushButton::clicked, &dialog, [out, yes_no] {
        // The settings are asked at each click, so a change made while the dialog is open takes
        // effect. Mode "A" gives ("Y", "Y"), "E" gives ("N", "Y").
        const QString mode = output_menu::click_mode();
        out(yes_no(mode == u"Y" || mode == u"A"), yes_no(mode == u"E" || mode == u"A"));
    });
    button.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&button, &QWidget::customContextMenuRequested, &dialog, [&dialog, &button, out, yes_no](const QPoint& at) {
        const int answer = output_menu::popup004_export(dialog.nelv1, button.mapToGlobal(at));
        // Answer 6 passes ("Y", "Y") and answer 5 ("N", "Y"), while 1 and 2 leave the export at
        // "N"; other answers call nothing.
        if (answer == 1 || answer == 2 || answer == 5 || answer == 6)
            out(yes_no(answer == 2 || answer == 6), yes_no(answer >= 5));
    });
}

}  // namespace correspondence
