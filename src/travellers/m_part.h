// m_part: the travellers of one reservation. The main guest above (every field of the
// registration), the further travellers in a grid below, as many as the reservation's
// persons less its children; lowering the children count brings back travellers set aside
// before. A new registration takes the customer's name, address and nation. Save checks
// every row by the form's rules and writes the travellers, and the customer's document
// number where the settings say so, in one transaction; travellers that another writer
// (the web check-in import, another desk) stored since the form read them are not
// overwritten without the clerk's word. The scan button fills the traveller whose number it
// shows from the identity-document scanner, then moves on to the next.
#pragma once

#include <functional>
#include <memory>

#include <optional>

#include "engines/travellers/registration_web.h"
#include "engines/travellers/traveller_rules.h"
#include "framework/forms/forms_fwd.h"
#include "travellers/guest_form.h"

class QDoubleSpinBox;

namespace travellers {

class m_part : public guest_form {
    Q_OBJECT

public:
    explicit m_part(const guest_of_reservation& g, QWidget* parent = nullptr);
    ~m_part() override;

    // The opening steps after start(); false when the form does not open.
    bool opening();

    // --- operations ---------------------------------------------------------------
    void loaddata();
    void partrecs(int highest);
    bool set_children(int children);   // i_children_vld; false when refused
    void children_changed();           // after the spinner's Valid
    bool checkdata(const QString& alias, const QString& heading);
    bool savedata();
    void cmdsave_click();
    void cmdquit_click();
    void scan();
    // Fills the traveller `scancntr` from a scan answer (what scan() does after the dialogue).
    void take_scan(const QString& answer);
    void refresh_scan_button();
    // The registration web service: send after a save, import into the working copies (mode
    // 1 by hand, 2 on opening), open the registration page.
    void saveweb();
    bool importweb(int mode);
    void openweb();
    void outlog(const QString& text);
    // The workbook import (its file from choose_workbook, which a driver replaces).
    void importexcel();
    bool import_workbook(const QString& file);
    static std::function<QString(QWidget* parent)>& choose_workbook();
    // The service's answer taken into the working copies (what importweb does with a body).
    bool take_import(const QByteArray& body, int mode);

    int scancntr = 1;
    int chldval = 0;
    bool match2 = false;
    QString chldstr, scanmapn1, scanmapn2, scannermanufacturer;
    bool closing = false;   // opened only to tell why it closes

    nelvgridbase* grid = nullptr;
    nelvcmdbutton *cmdSave = nullptr, *cmdQuit = nullptr, *cmdScan = nullptr, *cmdimport2 = nullptr, *cmdImport = nullptr, *cmdopenweb = nullptr;
    int rastimeout = 60;
    QDoubleSpinBox* i_children = nullptr;

    // A main-guest field hidden by its text row (applyprops and invisible), a grid column
    // hidden by its width 1.
    bool fldenabled(const QString& field);
    bool column_hidden(const QString& field);
    int number() const;     // persons of the registration
    int children() const;

private:
    engines::travellers::registration_web::reservation web_reservation();
    std::optional<engines::travellers::registration_web::service> web_row(const char* code);
    bool open_after_save_ = false;
    bool msgbox(const QString& name, const QString& v1 = {}, const QString& v2 = {});
    engines::travellers::traveller main_guest() const;
    std::vector<engines::travellers::traveller> further() const;
    void show_further();
    void copy_nation(const QString& field);

    engines::travellers::traveller_rules::further_rows rows_;
    QString stamp_;
    QString scan_caption_;
    bool loading_ = false;
    int accepted_children_ = 0;
};

}  // namespace travellers
