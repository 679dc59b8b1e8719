// m_auto: the documents of one reservation, guest or supplier. Page 1 lists them (type,
// date, title, file, folder, reservation, guest, user, written) with the buttons to print,
// edit, display, add and remove, above the chosen guest's (or supplier's) name lines; page 2
// takes a new document: its source file, its name and folder in the document store (a
// target of the document folder chosen with cmdput copies the file there under that name),
// date, title and type (by the extension, list "oleext"). The hidden house button `cmdFirm`
// moves the form to a house whose data lie in an installation of its own; scripts of the
// form may call its waitseconds(n).
// Files are copied, opened and removed only inside the store's folders (engines::
// document_store): the document folder "docput", the export folders and the scanner's.
#pragma once

#include <functional>

#include <QHash>

#include "framework/forms/forms_fwd.h"
#include "framework/forms/nelvform.h"
#include "platform/expr/exposed_object.h"

class QComboBox;
class QLabel;
class QStackedWidget;

namespace forms {
class ole;
}

namespace travellers {

class m_auto : public nelvform, public expr::exposes_members {
    Q_OBJECT

public:
    // kind "RG" (a reservation: `ident` its identity, rorg/rfirm its house), "GG" (a guest:
    // `ident` the guest number) or "SU" (a supplier).
    m_auto(const QString& org, const QString& firm, const QString& kind, const QString& ident, const QString& rorg,
           const QString& rfirm, QWidget* parent = nullptr);
    ~m_auto() override;

    bool opening();
    // The file chooser of page 2; a driver replaces it (tests, macros).
    static std::function<QString(QWidget* parent, const QString& folder)>& choose_file();
    // The target chooser of cmdput (folder, the source's extension); a driver replaces it.
    static std::function<QString(QWidget* parent, const QString& folder, const QString& extension)>& choose_target();

    void cmdadd_click();
    void cmdget_click();
    void cmdput_click();
    // The base form's house switch through the hidden house button; false when refused.
    bool switch_house(const QString& orgfirm);
    // Waits `seconds` whole seconds (input is held meanwhile), then shows "msgbox07".
    void waitseconds(int seconds);
    // The list's first column: the type's description in list "oletype", else the file's
    // extension in upper case.
    QString type_description(const QString& oletype, const QString& olename);
    void expose(expr::exposed_object& o) override;
    bool cmdsave_click();
    void cmdrev_click();
    bool cmdremove_click(bool ask = true, bool delete_file = true);
    void command(const QString& code);   // "2" edit, "5" display, "6" print on the current row
    void set_source(const QString& file);
    int documents() const;
    bool adding() const;

    QString w_identtype, w_ident1, w_ident2, w_guest_r, w_guest_g, w_guest_i;
    QString reg;
    nelvgridbase* grid = nullptr;
    QComboBox* i_guest = nullptr;
    nelvtextbox *i_source = nullptr;
    QLabel *d_who = nullptr, *d_who2 = nullptr;  // reservation, guest and name lines of pages 1 and 2
    nelvcmdfirm* cmdFirm = nullptr;
    QStackedWidget* pages = nullptr;
    nelvcmdbutton *cmdClose = nullptr, *cmdPrint = nullptr, *cmdEdit = nullptr, *cmdDisplay = nullptr, *cmdAdd = nullptr,
                  *cmdremove = nullptr, *cmdget = nullptr, *cmdput = nullptr, *cmdsave = nullptr, *cmdrev = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QStringList folders();
    QString type_of(const QString& file);
    void show_list();
    void show_who();

    QString house_org_, house_firm_, kind_, ident_, rorg_, rfirm_;
    std::unique_ptr<forms::ole> ole1_;
    QHash<QString, QString> type_texts_;
};

}  // namespace travellers
