#include "framework/globals.h"

#include <functional>

namespace framework {

namespace {

using getter = std::function<xbase::value(const globals&)>;

const QHash<QString, getter>& table()
{
    static const QHash<QString, getter> t{
        {QStringLiteral("g_ar_order"), [](const globals& v) { return xbase::value(v.inst.g_ar_order); }},
        {QStringLiteral("g_natsort"), [](const globals& v) { return xbase::value(v.inst.g_natsort); }},
        {QStringLiteral("g_currency"), [](const globals& v) { return xbase::value(v.inst.g_currency); }},
        {QStringLiteral("g_version"), [](const globals& v) { return xbase::value(v.inst.g_version); }},
        {QStringLiteral("g_warning"), [](const globals& v) { return xbase::value(v.inst.g_warning); }},
        {QStringLiteral("g_iconspos"), [](const globals& v) { return xbase::value(v.inst.g_iconspos); }},
        {QStringLiteral("g_docget"), [](const globals& v) { return xbase::value(v.inst.g_docget); }},
        {QStringLiteral("g_docput"), [](const globals& v) { return xbase::value(v.inst.g_docput); }},
        {QStringLiteral("g_docsec"), [](const globals& v) { return xbase::value(v.inst.g_docsec); }},
        {QStringLiteral("g_readpos"), [](const globals& v) { return xbase::value(v.inst.g_readpos); }},
        {QStringLiteral("g_language"), [](const globals& v) { return xbase::value(v.inst.g_language); }},
        {QStringLiteral("g_languageorg"), [](const globals& v) { return xbase::value(v.inst.g_languageorg); }},
        {QStringLiteral("g_home"), [](const globals& v) { return xbase::value(v.inst.g_home); }},
        {QStringLiteral("g_org"), [](const globals& v) { return xbase::value(v.inst.g_org); }},
        {QStringLiteral("g_firm"), [](const globals& v) { return xbase::value(v.inst.g_firm); }},
        {QStringLiteral("g_reseredit"), [](const globals& v) { return xbase::value(v.inst.g_reseredit); }},
        {QStringLiteral("g_entrance"), [](const globals& v) { return xbase::value(v.inst.g_entrance); }},
        {QStringLiteral("g_addins"), [](const globals& v) { return xbase::value(v.inst.g_addins); }},
        {QStringLiteral("g_printer"), [](const globals& v) { return xbase::value(v.inst.g_printer); }},
        {QStringLiteral("g_point"), [](const globals& v) { return xbase::value(v.inst.g_point); }},
        {QStringLiteral("g_separator"), [](const globals& v) { return xbase::value(v.inst.g_separator); }},
        {QStringLiteral("g_zoom"), [](const globals& v) { return xbase::value(v.inst.g_zoom); }},
        {QStringLiteral("g_errorcol"), [](const globals& v) { return xbase::value(v.inst.g_errorcol); }},
        {QStringLiteral("g_cas2"), [](const globals& v) { return xbase::value(v.inst.g_cas2); }},
        {QStringLiteral("g_cas3"), [](const globals& v) { return xbase::value(v.inst.g_cas3); }},
        {QStringLiteral("g_nelvpos_pa"), [](const globals& v) { return xbase::value(v.inst.g_nelvpos_pa); }},
        {QStringLiteral("g_max"), [](const globals& v) { return xbase::value(v.inst.g_max); }},
        {QStringLiteral("g_toolbar"), [](const globals& v) { return xbase::value(v.inst.g_toolbar); }},
        {QStringLiteral("g_toolsize"), [](const globals& v) { return xbase::value(v.inst.g_toolsize); }},
        {QStringLiteral("g_date"), [](const globals& v) { return xbase::value(v.inst.g_date); }},
        {QStringLiteral("g_mark1"), [](const globals& v) { return xbase::value(v.inst.g_mark1); }},
        {QStringLiteral("g_mark2"), [](const globals& v) { return xbase::value(v.inst.g_mark2); }},
        {QStringLiteral("g_century"), [](const globals& v) { return xbase::value(v.inst.g_century); }},
        {QStringLiteral("g_seconds"), [](const globals& v) { return xbase::value(v.inst.g_seconds); }},
        {QStringLiteral("g_hours"), [](const globals& v) { return xbase::value(v.inst.g_hours); }},
        {QStringLiteral("g_gridtip"), [](const globals& v) { return xbase::value(v.inst.g_gridtip); }},
        {QStringLiteral("g_reports"), [](const globals& v) { return xbase::value(v.inst.g_reports); }},
        {QStringLiteral("g_aopenpos"), [](const globals& v) { return xbase::value(v.inst.g_aopenpos); }},
        {QStringLiteral("g_tiptimer"), [](const globals& v) { return xbase::value(v.inst.g_tiptimer); }},
        {QStringLiteral("g_msgtimer"), [](const globals& v) { return xbase::value(v.inst.g_msgtimer); }},
        {QStringLiteral("g_roomjourna"), [](const globals& v) { return xbase::value(v.inst.g_roomjourna); }},
        {QStringLiteral("g_editguesth"), [](const globals& v) { return xbase::value(v.inst.g_editguesth); }},
        {QStringLiteral("g_roundp"), [](const globals& v) { return xbase::value(v.inst.g_roundp); }},
        {QStringLiteral("g_roundd"), [](const globals& v) { return xbase::value(v.inst.g_roundd); }},
        {QStringLiteral("g_boardtypea"), [](const globals& v) { return xbase::value(v.inst.g_boardtypea); }},
        {QStringLiteral("g_boardtypen"), [](const globals& v) { return xbase::value(v.inst.g_boardtypen); }},
        {QStringLiteral("g_audit"), [](const globals& v) { return xbase::value(v.inst.g_audit); }},
        {QStringLiteral("g_rtex"), [](const globals& v) { return xbase::value(v.inst.g_rtex); }},
        {QStringLiteral("g_rtexweb"), [](const globals& v) { return xbase::value(v.inst.g_rtexweb); }},
        {QStringLiteral("g_mysql"), [](const globals& v) { return xbase::value(v.inst.g_mysql); }},
        {QStringLiteral("g_myuser"), [](const globals& v) { return xbase::value(v.inst.g_myuser); }},
        {QStringLiteral("g_iarchive"), [](const globals& v) { return xbase::value(v.inst.g_iarchive); }},
        {QStringLiteral("g_jdayno"), [](const globals& v) { return xbase::value(v.inst.g_jdayno); }},
        {QStringLiteral("g_hotelday"), [](const globals& v) { return xbase::value(v.inst.g_hotelday); }},
        {QStringLiteral("g_macro"), [](const globals& v) { return xbase::value(v.inst.g_macro); }},
        {QStringLiteral("g_checkinext"), [](const globals& v) { return xbase::value(v.inst.g_checkinext); }},
        {QStringLiteral("g_tseausfall"), [](const globals& v) { return xbase::value(v.inst.g_tseausfall); }},
        {QStringLiteral("g_tsehosts"), [](const globals& v) { return xbase::value(v.inst.g_tsehosts); }},
        {QStringLiteral("g_tsepaths"), [](const globals& v) { return xbase::value(v.inst.g_tsepaths); }},
        {QStringLiteral("g_invposoff"), [](const globals& v) { return xbase::value(v.inst.g_invposoff); }},
        {QStringLiteral("g_export"), [](const globals& v) { return xbase::value(v.inst.g_export); }},
        {QStringLiteral("g_guestpr"), [](const globals& v) { return xbase::value(v.inst.g_guestpr); }},
        {QStringLiteral("g_user"), [](const globals& v) { return xbase::value(v.user.g_user); }},
        {QStringLiteral("g_username"), [](const globals& v) { return xbase::value(v.user.g_username); }},
        {QStringLiteral("g_seclevel"), [](const globals& v) { return xbase::value(v.user.g_seclevel); }},
        {QStringLiteral("g_unit"), [](const globals& v) { return xbase::value(v.user.g_unit); }},
        {QStringLiteral("g_r01"), [](const globals& v) { return xbase::value(v.user.g_r01); }},
        {QStringLiteral("g_r02"), [](const globals& v) { return xbase::value(v.user.g_r02); }},
        {QStringLiteral("g_r03"), [](const globals& v) { return xbase::value(v.user.g_r03); }},
        {QStringLiteral("g_r04"), [](const globals& v) { return xbase::value(v.user.g_r04); }},
        {QStringLiteral("g_r05"), [](const globals& v) { return xbase::value(v.user.g_r05); }},
        {QStringLiteral("g_r06"), [](const globals& v) { return xbase::value(v.user.g_r06); }},
        {QStringLiteral("g_r07"), [](const globals& v) { return xbase::value(v.user.g_r07); }},
        {QStringLiteral("g_r08"), [](const globals& v) { return xbase::value(v.user.g_r08); }},
        {QStringLiteral("g_r_firm"), [](const globals& v) { return xbase::value(v.user.g_r_firm); }},
        {QStringLiteral("g_userown"), [](const globals& v) { return xbase::value(v.user.g_userown); }},
        {QStringLiteral("g_userchio"), [](const globals& v) { return xbase::value(v.user.g_userchio); }},
        {QStringLiteral("g_msgspool"), [](const globals& v) { return xbase::value(v.user.g_msgspool); }},
        {QStringLiteral("g_autodates"), [](const globals& v) { return xbase::value(v.user.g_autodates); }},
        {QStringLiteral("g_aroomplan"), [](const globals& v) { return xbase::value(v.user.g_aroomplan); }},
        {QStringLiteral("g_aroom"), [](const globals& v) { return xbase::value(v.user.g_aroom); }},
        {QStringLiteral("g_aoptim"), [](const globals& v) { return xbase::value(v.user.g_aoptim); }},
        {QStringLiteral("g_resercash"), [](const globals& v) { return xbase::value(v.user.g_resercash); }},
        {QStringLiteral("g_nodragdrop"), [](const globals& v) { return xbase::value(v.user.g_nodragdrop); }},
        {QStringLiteral("g_void"), [](const globals& v) { return xbase::value(v.user.g_void); }},
        {QStringLiteral("g_access"), [](const globals& v) { return xbase::value(v.user.g_access); }},
        {QStringLiteral("g_pay"), [](const globals& v) { return xbase::value(v.user.g_pay); }},
        {QStringLiteral("g_possafe"), [](const globals& v) { return xbase::value(v.user.g_possafe); }},
        {QStringLiteral("g_userpos"), [](const globals& v) { return xbase::value(v.user.g_userpos); }},
        {QStringLiteral("g_userorg"), [](const globals& v) { return xbase::value(v.user.g_userorg); }},
        {QStringLiteral("g_userfirm"), [](const globals& v) { return xbase::value(v.user.g_userfirm); }},
        {QStringLiteral("g_userorgc"), [](const globals& v) { return xbase::value(v.user.g_userorgc); }},
        {QStringLiteral("g_userfirmc"), [](const globals& v) { return xbase::value(v.user.g_userfirmc); }},
        {QStringLiteral("g_limitfirm"), [](const globals& v) { return xbase::value(v.user.g_limitfirm); }},
        {QStringLiteral("g_number"), [](const globals& v) { return xbase::value(v.user.g_number); }},
        {QStringLiteral("g_tapi"), [](const globals& v) { return xbase::value(v.user.g_tapi); }},
        {QStringLiteral("g_printerdefault"), [](const globals& v) { return xbase::value(v.user.g_printerdefault); }},
        {QStringLiteral("g_printerposdefault"), [](const globals& v) { return xbase::value(v.user.g_printerposdefault); }},
        {QStringLiteral("g_mail"), [](const globals& v) { return xbase::value(v.user.g_mail); }},
        {QStringLiteral("g_appdirectory"), [](const globals& v) { return xbase::value(v.run.g_appdirectory); }},
        {QStringLiteral("g_exe"), [](const globals& v) { return xbase::value(v.run.g_exe); }},
        {QStringLiteral("g_zorvi"), [](const globals& v) { return xbase::value(v.run.g_zorvi); }},
        {QStringLiteral("g_pos"), [](const globals& v) { return xbase::value(v.run.g_pos); }},
        {QStringLiteral("g_orgc"), [](const globals& v) { return xbase::value(v.run.g_orgc); }},
        {QStringLiteral("g_firmc"), [](const globals& v) { return xbase::value(v.run.g_firmc); }},
        {QStringLiteral("g_custom"), [](const globals& v) { return xbase::value(v.run.g_custom); }},
        {QStringLiteral("g_error"), [](const globals& v) { return xbase::value(v.run.g_error); }},
        {QStringLiteral("g_autostart"), [](const globals& v) { return xbase::value(v.run.g_autostart); }},
        {QStringLiteral("g_shared"), [](const globals& v) { return xbase::value(v.run.g_shared); }},
        {QStringLiteral("g_ts"), [](const globals& v) { return xbase::value(v.run.g_ts); }},
        {QStringLiteral("g_old1"), [](const globals& v) { return xbase::value(v.run.g_old1); }},
        {QStringLiteral("g_old2"), [](const globals& v) { return xbase::value(v.run.g_old2); }},
        {QStringLiteral("g_descript"), [](const globals& v) { return xbase::value(v.run.g_descript); }},
        {QStringLiteral("g_cas1"), [](const globals& v) { return xbase::value(v.run.g_cas1); }},
    };
    return t;
}

}  // namespace

xbase::value globals::value_of(const QString& name) const
{
    const auto& t = table();
    auto it = t.constFind(name.toLower());
    return it == t.constEnd() ? xbase::value() : it.value()(*this);
}

const QStringList& globals::names()
{
    static const QStringList n = [] {
        QStringList l = table().keys();
        l.sort();
        return l;
    }();
    return n;
}

globals& g()
{
    static globals instance;
    return instance;
}

}  // namespace framework
