// m_auto: the documents of one reservation, guest or supplier. Page 1 lists them (type,
// date, title, file, folder, reservation, guest, user, written) with the buttons to print,
// edit, display, add and remove; page 2 takes a new document: its source file, its name and
// folder in the document store, date, title and type (by the extension, list "oleext").
// Files are copied, opened and removed only inside the store's folders (engines::
// document_store): the document folder "docput", the export folders and the scanner's.
#pragma once

#include <functional>

#include "framework/forms/nelvform.h"

class QComboBox;
class QLabel;
class QStackedWidget;
class nelvcmdbutton;
class nelvgridbase;
class nelvtextbox;

namespace forms {
class ole;
}

namespace travellers {

class m_auto : public nelvform {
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

    void cmdadd_click();
    void cmdget_click();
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
    QStackedWidget* pages = nullptr;
    nelvcmdbutton *cmdClose = nullptr, *cmdPrint = nullptr, *cmdEdit = nullptr, *cmdDisplay = nullptr, *cmdAdd = nullptr,
                  *cmdremove = nullptr, *cmdget = nullptr, *cmdsave = nullptr, *cmdrev = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QStringList folders();
    QString type_of(const QString& file);
    void show_list();

    QString house_org_, house_firm_, kind_, ident_, rorg_, rfirm_;
    std::unique_ptr<forms::ole> ole1_;
};

}  // namespace travellers
