// m_letter: one letter of one reservation. The user picks the letter code (the codes the
// letter list rules offer this reservation) and the language, and previews, prints, exports,
// mails or queues it. Every output builds the letter's merge rows in a private copy of the
// queue's columns (w_spool), so another desk's rows are never printed or taken; after the
// output the letter's queued rows of this reservation are removed from s_spool. Queue writes
// the rows into s_spool for the print queue. A letter code whose control position 5 is "Y"
// files a PDF copy of every output with the reservation. The layouts see p_org, p_firm,
// p_letter, p_ident, p_language, w_printer, w_export and p_this, which offers them only
// getprice and the dialog's values, read-only.
#pragma once

#include <functional>
#include <memory>

#include "correspondence/letter_dialog.h"

namespace correspondence {

class m_letter : public letter_dialog {
    Q_OBJECT
public:
    struct arguments {
        QString org, firm, ident, reg, guest, letter, guest_co;
    };
    explicit m_letter(arguments a, QWidget* parent = nullptr);
    ~m_letter() override;

    // The opening: addressee and contact person, the list rules, the initial letter.
    void open_letter();

    QString w_ident, w_reg, w_guest, w_guest_co, w_letter, w_language, w_letterconf;

    nelvcombobox* i_language = nullptr;
    QLineEdit* d_language = nullptr;
    nelvcmdbutton* cmdPreview = nullptr;
    nelvcmdbutton* cmdPrint = nullptr;
    nelvcmdbutton* cmdNew = nullptr;
    nelvcmdbutton* cmdMail = nullptr;
    nelvcmdbutton* cmdClose = nullptr;

    QString language() const;   // the chosen language, 2 characters
    // Output: printer "N"/"Y", export "N"/"Y" (the print button, the output menu, mail).
    void output(const QString& printer, const QString& exported);
    void preview();
    void queue();

    // Runs a layout in mode "V", "N", "Y", "E" or "A" over w_spool; tests put their own in.
    using render_fn = std::function<bool(m_letter&, const QString& layout, const QString& mode)>;
    static render_fn& renderer();

private:
    QString layout_file() const;
    void rebuild(const QString& target);
    void remove_queued();
    void file_copy(const QString& layout);
    bool render(const QString& layout, const QString& mode, const QString& w_printer, const QString& w_export);
    void letter_changed();
    QString org_, firm_;   // the reservation's house, which the start must not replace
};

}  // namespace correspondence
