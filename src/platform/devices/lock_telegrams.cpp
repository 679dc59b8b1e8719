#include "platform/devices/lock_telegrams.h"

#include <algorithm>

#include <QRandomGenerator>

#include "platform/xbase/code_page.h"

namespace devices::locks {

namespace {

QString two(int n)
{
    return QStringLiteral("%1").arg(n % 100, 2, 10, QLatin1Char('0'));
}

// yyyymmddhhmm
QString minutes12(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyyMMddHHmm")) : QString();
}

QString hhmm(const QTime& t)
{
    return t.toString(QStringLiteral("HHmm"));
}

// hour, day, month, two-digit year
QString hddmmyy(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("HHddMMyy")) : QString();
}

bool is_control(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0);
}

// EVVA values: neither control characters nor the field separator.
QString evva_value(const QString& v)
{
    QString out;
    for (QChar c : v)
        if (!is_control(c) && c.unicode() != 0xB3)
            out += c;
    return out;
}

int leading_number(const QString& t)
{
    int i = 0;
    while (i < t.size() && t[i].isDigit())
        ++i;
    return i ? t.left(i).toInt() : 0;
}

QString right_trimmed(const QString& s)
{
    int n = s.size();
    while (n > 0 && s[n - 1].isSpace())
        --n;
    return s.left(n);
}

}  // namespace

QByteArray cp1252(const QString& s)
{
    return xbase::code_page::windows_1252().encode(s);
}

QString from_cp1252(const QByteArray& b)
{
    return xbase::code_page::windows_1252().decode(b);
}

QString field_value(const QString& v)
{
    QString out;
    for (QChar c : v)
        if (!is_control(c) && c != u';')
            out += c;
    return out;
}

QString without_controls(const QString& v)
{
    QString out;
    for (QChar c : v)
        if (!is_control(c))
            out += c;
    return out;
}

QString xml_escaped(const QString& v)
{
    QString out;
    for (QChar c : without_controls(v)) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QList<int> zones_on(const QString& zones)
{
    QList<int> on;
    for (int i = 0; i < zones.size() && i < 40; ++i)
        if (zones[i] == u'1')
            on << i + 1;
    return on;
}

QDateTime valid_from(const card& c)
{
    if (c.checked_in || !c.arrival.isValid() || !(c.arrival > c.now))
        return c.now;
    return c.arrival;
}

QDateTime card_start(const card& c, const settings& s)
{
    const QDateTime now = c.now;
    const QString at_now = hhmm(now.time());
    if (!c.reservation || !c.reservation_arrival.isValid() || c.reservation_arrival.date() != now.date() ||
        !(at_now > u"0600" && at_now < u"1400") || !s.class_id.isEmpty())
        return now;
    const QString arrives = hhmm(c.reservation_arrival.time());
    const QDateTime at14(now.date(), QTime(14, 0));
    if (arrives == u"0000")
        return at14;
    if (arrives > at_now)
        return arrives < u"1400" ? QDateTime(now.date(), c.reservation_arrival.time()) : at14;
    return now;
}

QString content_field(const QString& content, int k)
{
    const QStringList parts = content.split(QChar(0xB3));
    return k >= 0 && parts.size() > k + 1 ? parts[k] : QString();
}

// --- timelox ------------------------------------------------------------------------------

QString timelox_issue(const settings& s, const card& c)
{
    QString r = QStringLiteral("CCA;");
    r += QStringLiteral("EA") + field_value(s.encoder_address) + u';';
    r += QStringLiteral("CO") + minutes12(c.departure) + u';';
    r += QStringLiteral("GR") + field_value(c.room) + u';';
    r += QStringLiteral("US") + (c.reservation ? right_trimmed(field_value(c.match1.left(15))) : QString()) + u';';
    const QList<int> on = zones_on(c.zones);
    if (!on.isEmpty()) {
        QStringList n;
        for (int z : on)
            n << QString::number(z);
        r += QStringLiteral("CR") + n.join(u',') + u';';
    }
    return r + s.additional;
}

QString timelox_status_request(const settings& s)
{
    return QStringLiteral("CCC;EA") + field_value(s.encoder_address) + u';';
}

answer timelox_status(const QString& status)
{
    const auto between = [&status](const QString& code) {
        const int at = status.indexOf(code);
        if (at < 0)
            return QString();
        const int from = at + code.size();
        const int end = status.indexOf(u';', from);
        return end < 0 ? status.mid(from) : status.mid(from, end - from);
    };
    const QString rc = between(QStringLiteral(";RC"));
    if (rc == u"0")
        return answer::done();
    if (rc == u"4")
        return answer::waiting();
    const QString et = between(QStringLiteral(";ET"));
    return et.trimmed().isEmpty() ? answer::error(bad_response) : answer::message(et);
}

// --- Messerschmitt ------------------------------------------------------------------------

std::optional<QByteArray> messerschmitt_issue(const settings& s, const card& c)
{
    const QString room = field_value(c.room).trimmed();
    if (room.size() > 10)
        return std::nullopt;
    const QString a = s.encoder_address.right(2);
    const QString address = a.isEmpty() ? QStringLiteral("00") : a.rightJustified(2, u'0');
    const QString& add = s.additional;
    QString t = QStringLiteral("41") + room.rightJustified(10, u' ') + address;
    t += add.isEmpty() ? QStringLiteral("1") : add.left(1);
    t += add.size() >= 2 ? add.mid(1, 1) : QStringLiteral("1");
    const QDateTime& d = c.departure;
    t += two(d.date().day()) + two(d.date().month()) + QStringLiteral("%1").arg(d.date().year(), 4, 10, QLatin1Char('0')) +
         two(d.time().hour());
    t += QStringLiteral("0") + QString(16, u'0');
    QString zones = c.zones.left(40);
    zones = zones.leftJustified(40, u'0');
    for (QChar& z : zones)
        if (z != u'1')
            z = u'0';
    t += zones;
    return cp1252(t);
}

answer messerschmitt_take(QByteArray& buffer, const QString& room)
{
    const QString ours = field_value(room).trimmed();
    for (;;) {
        if (buffer.isEmpty())
            return answer::waiting();
        if (buffer.startsWith("72")) {
            if (buffer.size() < 15)
                return answer::waiting();
            if (!room.isEmpty() && from_cp1252(buffer.mid(2, 10)).trimmed() != ours) {
                // the answer to another room's card (a late one): not this card's
                buffer.remove(0, 15);
                continue;
            }
            const char r = buffer[14];
            buffer.clear();   // the rest of the telegram says nothing more
            switch (r) {
            case '0': return answer::done();
            case '1': return answer::error(timeout);
            case '2': return answer::error(room_not_found);
            case '3': return answer::error(bad_chars);
            case '4': return answer::error(bad_departure);
            case '5': return answer::error(bad_number_or_encoder);
            case '6': return answer::error(bad_data);
            default: return answer::error(bad_response);
            }
        }
        if (buffer == "7")
            return answer::waiting();
        // not an answer to us: dropped up to the next one
        const int next = buffer.indexOf("72", 1);
        if (next < 0) {
            buffer = buffer.endsWith('7') ? QByteArray("7") : QByteArray();
            return answer::waiting();
        }
        buffer.remove(0, next);
    }
}

// --- EVVA -----------------------------------------------------------------------------------

namespace evva {

std::optional<QByteArray> take(QByteArray& buffer, qsizetype& searched)
{
    // what starts no element is dropped in one step
    qsizetype start = 0;
    while (start < buffer.size() && buffer[start] != ack && buffer[start] != nak && buffer[start] != stx)
        ++start;
    if (start > 0) {
        buffer.remove(0, start);
        searched = 0;
    }
    if (buffer.isEmpty())
        return std::nullopt;
    if (buffer[0] == ack || buffer[0] == nak) {
        QByteArray one = buffer.left(1);
        buffer.remove(0, 1);
        searched = 0;
        return one;
    }
    // a telegram: its end searched from where the last search stopped (the ETX read last
    // may wait for its CR)
    const qsizetype from = std::clamp<qsizetype>(searched - 1, 1, std::max<qsizetype>(buffer.size(), 1));
    const qsizetype end = buffer.indexOf(QByteArray("\x03\x0D", 2), from);
    if (end < 0) {
        if (buffer.size() > max_telegram) {
            buffer.clear();   // it never ends: dropped, and what follows is read afresh
            searched = 0;
        } else {
            searched = buffer.size();
        }
        return std::nullopt;
    }
    QByteArray t = buffer.left(end + 2);
    buffer.remove(0, end + 2);
    searched = 0;
    return t;
}

std::optional<QByteArray> take(QByteArray& buffer)
{
    qsizetype searched = 0;
    return take(buffer, searched);
}

QString validity_start(const settings& s, const card& c)
{
    if (!c.reservation)
        return {};
    const QString f = s.evva_start.trimmed();
    const QDate base = c.arrival.isValid() ? c.arrival.date() : c.reservation_arrival.date();
    if (!base.isValid())
        return {};
    const QDateTime at_t(base, QTime(leading_number(f.mid(2, 2)) % 24, leading_number(f.left(2)) % 60));
    if (!c.arrival.isValid() || c.arrival.time() == QTime(0, 0))
        return hddmmyy(at_t);
    return hhmm(c.arrival.time()) < f.mid(2, 2) + f.left(2) ? hddmmyy(c.arrival) : hddmmyy(at_t);
}

QByteArray issue(const settings& s, const card& c)
{
    const QString& add = s.additional;
    QString command = add.size() < 2 ? QStringLiteral("CC") : (add[1] == u'0' ? QStringLiteral("CN") : QStringLiteral("CC"));
    command += add.isEmpty() ? QStringLiteral("1") : add.left(1);
    QString zones;
    for (int z : zones_on(c.zones))
        zones += QString::number(z);
    const QStringList fields{evva_value(command),
                             evva_value(s.encoder_address),
                             add.size() >= 3 ? evva_value(add.mid(2, 1)) : QStringLiteral("E"),
                             evva_value(c.room.trimmed()),
                             {},
                             {},
                             {},
                             zones,
                             {},
                             validity_start(s, c),
                             hddmmyy(c.departure),
                             evva_value(c.user.trimmed()),
                             {},
                             {}};
    QByteArray t;
    t += stx;
    t += sep;
    for (const QString& f : fields) {
        t += cp1252(f);
        t += sep;
    }
    t += etx;
    t += cr;
    return t;
}

QByteArray read(const settings& s)
{
    QByteArray t;
    t += stx;
    t += sep;
    t += "LT";
    t += sep;
    t += cp1252(evva_value(s.encoder_address));
    t += sep;
    t += s.additional.size() >= 3 ? cp1252(evva_value(s.additional.mid(2, 1))) : QByteArray("E");
    t += sep;
    t += etx;
    t += cr;
    return t;
}

QString kind_of(const QByteArray& telegram)
{
    return from_cp1252(telegram.mid(2, 2));
}

}  // namespace evva

// --- VingCard ----------------------------------------------------------------------------------

namespace vingcard {

QByteArray fixed_field(const QByteArray& text, int n)
{
    QByteArray f = text.left(n - 1);
    f += '\0';
    while (f.size() < n)
        f += char(0xFF);
    return f;
}

namespace {

void put32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
}

QByteArray header()
{
    QByteArray h("\x55\x55\x55\x55\xAA\xAA\xAA\xAA", 8);
    h += char(1);
    h += char(0);
    put32(h, 4);
    put32(h, body_size);
    return h;
}

QByteArray item(char code, const QString& value)
{
    QByteArray i;
    i += char(0x1E);
    i += code;
    i += cp1252(without_controls(value));
    return i;
}

}  // namespace

room_parts room_of(const settings& s, const card& c)
{
    room_parts p;
    const QString bed2 = two(c.bed);
    p.room = c.room.trimmed();
    p.user_type = (s.vc_user_type + bed2).trimmed();
    p.user_group = s.vc_user_group.trimmed();
    if (!c.room.contains(u';'))
        return p;
    const QStringList parts = c.room.split(u';');
    p.room = parts.value(0).trimmed();
    p.user_group = parts.value(1).trimmed();
    const QString mode = parts.value(2).trimmed();
    const QString prefix = right_trimmed(s.vc_user_type);
    if (mode.startsWith(u'Z'))
        p.user_type = (prefix + QString::number(c.bed)).trimmed();
    else if (mode.startsWith(u'B'))
        p.user_type = (prefix + u' ' + QString::number(c.bed)).trimmed();
    else if (mode.startsWith(u'A'))
        p.user_type = (prefix + (c.bed >= 1 && c.bed <= 16 ? QString(QChar(u'A' + c.bed - 1)) : QString())).trimmed();
    return p;
}

std::optional<QByteArray> encode(char command, const settings& s, const card& c)
{
    const room_parts p = room_of(s, c);
    QByteArray data = item('R', p.room) + item('T', p.user_type);
    if (command == 'G') {
        data += item('U', p.user_group);
        data += item('D', minutes12(card_start(c, s)));
        data += item('O', minutes12(c.departure));
        if (c.reservation)
            data += item('N', c.match1.left(15).leftJustified(15, u' '));
        if (!zones_on(c.zones).isEmpty()) {
            QString z = c.zones.left(40).leftJustified(40, u'0');
            for (QChar& ch : z)
                if (ch != u'1')
                    ch = u'0';
            data += item('A', z);
        }
    }
    if (data.size() + 1 > data_size)
        return std::nullopt;
    data += '\0';
    while (data.size() < data_size)
        data += '|';
    const QString local = s.vc_local_id.size() == 2 ? s.vc_local_id : QStringLiteral("00");
    QByteArray m = header();
    m += command;
    m += data;
    m += fixed_field(cp1252(without_controls(s.encoder_address)), 3);
    m += fixed_field(cp1252(without_controls(local)), 3);
    put32(m, 0);
    m += fixed_field("NELV", 10);
    m += fixed_field("NELV", 16);
    m += fixed_field("NELV", 16);
    return m;
}

QByteArray answer_frame(char result)
{
    QByteArray m = header();
    m += result;
    m += QByteArray(body_size - 1, '\0');
    return m;
}

std::optional<QByteArray> take(QByteArray& buffer)
{
    static const QByteArray sync("\x55\x55\x55\x55\xAA\xAA\xAA\xAA", 8);
    for (;;) {
        const int at = buffer.indexOf(sync);
        if (at < 0) {
            // keep what may be the beginning of a sync word
            const int keep = std::min<qsizetype>(buffer.size(), sync.size() - 1);
            buffer = buffer.right(keep);
            return std::nullopt;
        }
        buffer.remove(0, at);
        if (buffer.size() < header_size)
            return std::nullopt;
        quint32 len = 0;
        for (int i = 0; i < 4; ++i)
            len |= quint32(uchar(buffer[14 + i])) << (8 * i);
        if (len < 1 || len > 4096) {   // not a frame of ours: look for the next sync word
            buffer.remove(0, 1);
            continue;
        }
        if (buffer.size() < header_size + qsizetype(len))
            return std::nullopt;
        QByteArray m = buffer.left(header_size + len);
        buffer.remove(0, header_size + len);
        return m;
    }
}

}  // namespace vingcard

// --- Dialock ---------------------------------------------------------------------------------

namespace dialock {

room_bed room_of(const settings& s, const card& c)
{
    room_bed r;
    r.bed = c.bed;
    r.rn = c.room;
    const QString letter = s.room_or_beds.trimmed().left(1).toUpper();
    const bool ten = c.room_beds == 10;
    if (letter == u"B") {
        if (ten) {
            r.bed = c.bed - 1;
            r.rn = c.room.left(c.room.size() - 2) + two(std::max(r.bed, 0));
        }
    } else if (letter == u"C") {
        if (ten)
            r.bed = c.bed - 1;
        r.rn = c.room + QString::number(r.bed);
    } else if (letter == u"D") {
        r.bed = c.bed - 1;
        r.rn = c.room + QString::number(r.bed);
    } else if (letter == u"X") {
        r.knr = true;
    }
    return r;
}

QByteArray checkin(const settings& s, const card& c, int transaction)
{
    const room_bed rb = room_of(s, c);
    const auto el = [](const char* name, const QString& value) {
        return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), xml_escaped(value));
    };
    QString ap = c.zones.left(16).leftJustified(16, u'0');
    for (QChar& z : ap)
        if (z != u'1')
            z = u'0';
    const QString guest = c.reservation ? c.guest_number.right(10).rightJustified(10, u' ') : QString(10, u' ');
    QString m = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><datazone-document>");
    m += el("TN", QString::number(transaction));
    m += el("OC", QStringLiteral("CI"));
    m += el("CS", s.encoder_address);
    m += el("CA", QStringLiteral("1"));
    m += el("DEP", c.departure.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    m += el("RN", rb.rn);
    if (rb.knr)
        m += el("KNR", QString::number(rb.bed));
    m += el("AP", ap);
    m += el("NC", QStringLiteral("1"));
    m += el("GID", guest.rightJustified(16, u'0'));
    m += el("ORG", QStringLiteral("NELV-PMS"));
    m += QStringLiteral("</datazone-document>");
    QByteArray b = m.toUtf8();
    b += char(0x04);
    return b;
}

namespace {

// The text of the first element `name` of an answer; nothing when it has none.
std::optional<QByteArray> element(const QByteArray& answer, const QByteArray& name)
{
    const QByteArray open = QByteArray("<") + name + ">", close = QByteArray("</") + name + ">";
    const qsizetype at = answer.indexOf(open);
    if (at < 0)
        return std::nullopt;
    const qsizetype end = answer.indexOf(close, at + open.size());
    if (end < 0)
        return std::nullopt;
    return answer.mid(at + open.size(), end - at - open.size());
}

}  // namespace

std::optional<QString> take(QByteArray& buffer, const QString& transaction, bool quiet)
{
    static const QByteArray document_end("</datazone-document>");
    for (;;) {
        // the end of the first answer: 0x04, or its document's end tag (with the 0x04 after it)
        const qsizetype eot = buffer.indexOf(char(0x04));
        qsizetype doc = buffer.indexOf(document_end);
        if (doc >= 0)
            doc += document_end.size() - 1;
        qsizetype end = eot >= 0 && (doc < 0 || eot < doc) ? eot : doc;
        if (end >= 0 && end == doc && end + 1 < buffer.size() && buffer[end + 1] == char(0x04))
            ++end;
        if (end < 0) {
            if (quiet && buffer.contains("</RC>")) {
                end = buffer.size() - 1;   // an answer without an end of its own, the line still
            } else {
                if (buffer.size() > max_answer)
                    buffer.clear();
                return std::nullopt;
            }
        }
        const QByteArray whole = buffer.left(end + 1);
        buffer.remove(0, end + 1);
        if (!transaction.isEmpty())
            if (const auto tn = element(whole, "TN"); tn && QString::fromUtf8(tn->trimmed()) != transaction)
                continue;   // the answer to another request (a late one): not this card's
        if (whole.contains("<RC>0</RC>"))
            return QStringLiteral("0");
        if (const auto rc = element(whole, "RC"))
            return QString::fromUtf8(*rc);
        // no return code in it: the wait goes on
    }
}

int timeout_s(const settings& s)
{
    const int n = leading_number(s.field6);
    return n > 0 ? n : s.user_timeout_s;
}

}  // namespace dialock

// --- Assa Abloy ------------------------------------------------------------------------------

namespace assaabloy {

namespace {
QString f(const char* code, const QString& value)
{
    return QLatin1String(code) + field_value(value) + u';';
}
}  // namespace

std::optional<QByteArray> issue(const settings& s, const card& c)
{
    QString start = minutes12(card_start(c, s));
    start = start.left(10) + QStringLiteral("00");
    QString r = QStringLiteral("CCA;") + f("EA", s.encoder_address) + f("CI", start) + f("CO", minutes12(c.departure)) +
                f("GR", c.room);
    if (!s.use_bed()) {
        if (!c.repeat)
            r += QStringLiteral("JR1;");
        r += f("UI", c.room + u'-' + two(c.bed));
    }
    const QString first = right_trimmed(c.first_name), last = right_trimmed(c.last_name);
    if (!field_value(first).isEmpty())
        r += f("UF", first);
    if (!field_value(last).isEmpty())
        r += f("US", last);
    r += f("IO", right_trimmed(c.user));
    const QList<int> on = zones_on(c.zones);
    if (!on.isEmpty()) {
        QStringList names;
        for (int z : on)
            names << c.zone_names.value(z - 1);
        QString joined = names.join(u',');
        while (joined.endsWith(u','))
            joined.chop(1);
        r += f("CR", joined);
    }
    QByteArray b = cp1252(r);
    b += "\r\n";
    if (b.size() > 1024)
        return std::nullopt;
    return b;
}

QByteArray status(const settings& s)
{
    return cp1252(QStringLiteral("CCC;") + f("EA", s.encoder_address)) + "\r\n";
}

QByteArray read(const settings& s)
{
    return cp1252(QStringLiteral("CCB;") + f("EA", s.encoder_address)) + "\r\n";
}

std::optional<QByteArray> take(QByteArray& buffer)
{
    const int end = buffer.indexOf('\n');
    if (end < 0) {
        if (buffer.size() > 65536)
            buffer.clear();
        return std::nullopt;
    }
    QByteArray line = buffer.left(end);
    buffer.remove(0, end + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

QString field(const QString& line, const QString& code)
{
    const int at = line.indexOf(code);
    if (at < 0)
        return {};
    const int from = at + code.size();
    const int end = line.indexOf(u';', from);
    return end < 0 ? line.mid(from) : line.mid(from, end - from);
}

QString card_content(const QString& line)
{
    const QChar sep(0xB3);
    const auto shown = [](const QString& t) {
        if (t.size() < 12)
            return QString();
        return t.mid(6, 2) + u'.' + t.mid(4, 2) + u'.' + t.left(4) + u' ' + t.mid(8, 2) + u':' + t.mid(10, 2);
    };
    QString block;
    const QString gr = field(line, QStringLiteral("GR"));
    if (!gr.isEmpty()) {
        const QString ui = field(line, QStringLiteral("UI"));
        QString bed = ui.contains(u'-') ? ui.mid(ui.indexOf(u'-') + 1) : QString();
        while (bed.startsWith(u'0'))
            bed.remove(0, 1);
        QString common = field(line, QStringLiteral("CR"));
        common.replace(u',', QStringLiteral("\r\n        "));
        block = gr + QStringLiteral("\r\nBed:    ") + bed + QStringLiteral("\r\nCommon: ") + common +
                QStringLiteral("\r\nGuest:  ") + field(line, QStringLiteral("UF")) + u' ' + field(line, QStringLiteral("US")) +
                QStringLiteral("\r\nJoiner: ") + (line.contains(QStringLiteral("JR1")) ? QStringLiteral("Yes") : QStringLiteral("No"));
    }
    QString c = QString(3, sep) + block + QString(4, sep) + field(line, QStringLiteral("ET")) + QString(3, sep) +
                shown(field(line, QStringLiteral("CI"))) + sep + shown(field(line, QStringLiteral("CO"))) + sep +
                field(line, QStringLiteral("IO")) + sep;
    return c;
}

}  // namespace assaabloy

}  // namespace devices::locks
