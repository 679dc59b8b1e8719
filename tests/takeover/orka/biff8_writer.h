// A small writer of Excel 97-2003 workbooks for the tests: one worksheet of text and number
// cells as BIFF8 records (shared strings, LABELSST, NUMBER) in the Workbook stream of a
// compound file of 512-byte sectors (one FAT sector, the stream padded to 4096 bytes so that
// it needs no mini stream). Enough for a reader of the format to take it as the other
// program writes it.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace biff8 {

using cell = std::variant<QString, double>;

// Cells are collected in a map and turned into bytes when save is called: workbook builds the
// BIFF8 record stream and compound wraps that stream in the sectors of a compound file. Saving
// changes nothing in the object, so a test can add cells and save again. Sizes are not checked on
// the way, so the sheet must stay small enough for one FAT sector and for records without
// continuation.
class sheet {
public:
    // Row and column count from 0. A second value for the same cell replaces the first, even when
    // one is text and the other a number.
    void text(int row, int col, const QString& t) { cells_[{row, col}] = t; }
    void number(int row, int col, double v) { cells_[{row, col}] = v; }
    bool save(const QString& file, const QString& name = QStringLiteral("Tabelle1")) const
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        f.write(compound(workbook(name)));
        return true;
    }

private:
    // Ordered by row, then column, which is the order in which workbook writes the cell records.
    std::map<std::pair<int, int>, cell> cells_;

    // Low byte first, as both BIFF8 and the compound file want it, whatever the byte order of the
    // host: 0x0809 becomes 09 08.
    static void u16(QByteArray& b, uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); }
    static void u32(QByteArray& b, uint32_t v)
    {
        u16(b, uint16_t(v & 0xFFFF));
        u16(b, uint16_t(v >> 16));
    }
    // The length field counts the body without these four header bytes. BIFF8 allows at most 8224
    // bytes in a body and nothing here splits a longer one, so the shared strings together must
    // stay below that.
    static void record(QByteArray& out, uint16_t id, const QByteArray& body)
    {
        u16(out, id);
        u16(out, uint16_t(body.size()));
        out += body;
    }
    // An unicode string of 16-bit characters (flag 1), with a 16-bit or 8-bit length.
    static QByteArray ustring(const QString& t, bool short_length)
    {
        QByteArray b;
        // The 8-bit length is for the sheet name and holds at most 255 characters; the shared
        // strings take the 16-bit one. Both count UTF-16 units, not bytes.
        if (short_length)
            b.append(char(t.size()));
        else
            u16(b, uint16_t(t.size()));
        b.append(char(1));
        for (QChar c : t)
            u16(b, c.unicode());
        return b;
    }
    // Opens a substream: kind 0x0005 for the workbook globals, 0x0010 for the worksheet. Each one
    // is closed by its own EOF record, 0x000A.
    static QByteArray bof(uint16_t kind)
    {
        QByteArray b;
        u16(b, 0x0600);
        u16(b, kind);
        u16(b, 0x0DBB);
        u16(b, 0x07CC);
        u32(b, 0);
        u32(b, 0x06);
        return b;
    }

    QByteArray workbook(const QString& name) const
    {
        QStringList strings;
        std::map<QString, int> index;
        // Gives each distinct text one index in order of first appearance. With "A", "B", "A" in a
        // row, the cells refer to 0, 1 and 0.
        for (const auto& [at, v] : cells_)
            if (const QString* t = std::get_if<QString>(&v); t && !index.count(*t)) {
                index[*t] = int(strings.size());
                strings << *t;
            }
        QByteArray globals;
        record(globals, 0x0809, bof(0x0005));
        QByteArray cp;
        u16(cp, 1200);
        record(globals, 0x0042, cp);
        QByteArray sst;
        u32(sst, uint32_t(strings.size()));
        u32(sst, uint32_t(strings.size()));
        for (const QString& t : strings)
            sst += ustring(t, false);
        record(globals, 0x00FC, sst);
        const QByteArray sheet_name = ustring(name, true);
        const int boundsheet_size = 4 + 6 + sheet_name.size();
        // The sheet's position has to be known before its own record is written, so the sizes
        // still to come are added up. For "Tabelle1" the name takes 1 + 1 + 16 = 18 bytes, the
        // record 28, and the sheet starts 32 bytes after the present end of globals. A record
        // added between here and the worksheet must be counted too.
        const int sheet_at = globals.size() + boundsheet_size + 4;  // after BOUNDSHEET8 and EOF
        QByteArray bs;
        u32(bs, uint32_t(sheet_at));
        bs.append(char(0)).append(char(0));
        bs += sheet_name;
        record(globals, 0x0085, bs);
        record(globals, 0x000A, {});
        QByteArray ws;
        record(ws, 0x0809, bof(0x0010));
        int rows = 0, cols = 0;
        for (const auto& [at, v] : cells_) {
            // The bounds are one past the last used row and column: a single cell at row 4, column
            // 2 gives 5 and 3. A sheet without cells gives 0 and 0.
            rows = std::max(rows, at.first + 1);
            cols = std::max(cols, at.second + 1);
        }
        QByteArray dim;
        u32(dim, 0);
        u32(dim, uint32_t(rows));
        u16(dim, 0);
        u16(dim, uint16_t(cols));
        u16(dim, 0);
        record(ws, 0x0200, dim);
        for (const auto& [at, v] : cells_) {
            QByteArray c;
            u16(c, uint16_t(at.first));
            u16(c, uint16_t(at.second));
            u16(c, 0);
            if (const QString* t = std::get_if<QString>(&v)) {
                u32(c, uint32_t(index.at(*t)));
                record(ws, 0x00FD, c);
            } else {
                const double d = std::get<double>(v);
                char raw[8];
                // The double is copied as it lies in memory, which matches the file's order on a
                // little-endian host.
                std::memcpy(raw, &d, 8);
                c.append(raw, 8);
                record(ws, 0x0203, c);
            }
        }
        record(ws, 0x000A, {});
        return globals + ws;
    }

    // Lays the file out as header, FAT in sector 0, the stream from sector 1, and the directory
    // right after it. A stream of 4096 bytes fills sectors 1 to 8, the directory is sector 9, and
    // the file has 5632 bytes. The FAT's 128 entries leave room for 126 stream sectors, so the
    // stream may not exceed 64512 bytes.
    static QByteArray compound(QByteArray stream)
    {
        if (stream.size() < 4096)
            stream.append(QByteArray(4096 - stream.size(), '\0'));
        // Taken after the padding to 4096 but before the padding to whole sectors, because the
        // directory records this length. A stream of 5000 bytes is entered as 5000 and fills 10
        // sectors.
        const uint32_t size = uint32_t(stream.size());
        stream.append(QByteArray((512 - stream.size() % 512) % 512, '\0'));
        const uint32_t data_sectors = uint32_t(stream.size() / 512);
        const uint32_t dir_sector = 1 + data_sectors;
        const uint32_t end = 0xFFFFFFFE, free_sect = 0xFFFFFFFF, fat_sect = 0xFFFFFFFD, none = 0xFFFFFFFF;
        QByteArray header;
        header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        header.append(QByteArray(16, '\0'));
        u16(header, 0x003E);
        u16(header, 0x0003);
        u16(header, 0xFFFE);
        u16(header, 9);
        u16(header, 6);
        header.append(QByteArray(6, '\0'));
        u32(header, 0);            // directory sectors (version 3)
        u32(header, 1);            // FAT sectors
        u32(header, dir_sector);   // first directory sector
        u32(header, 0);
        u32(header, 4096);         // mini stream cutoff
        u32(header, end);          // no mini FAT
        u32(header, 0);
        u32(header, end);          // no DIFAT sectors
        u32(header, 0);
        u32(header, 0);            // the FAT is sector 0
        // The first of the 109 FAT positions was written just above; the other 108 bring the
        // header to exactly 512 bytes, where sector 0 begins.
        for (int i = 1; i < 109; ++i)
            u32(header, free_sect);
        QByteArray fat;
        u32(fat, fat_sect);
        // Each stream sector names its successor and the last one ends the chain, so the entries
        // must be written in sector order.
        for (uint32_t s = 1; s <= data_sectors; ++s)
            u32(fat, s == data_sectors ? end : s + 1);
        u32(fat, end);  // the directory
        while (fat.size() < 512)
            u32(fat, free_sect);
        // Each entry is 128 bytes, so the four below fill the directory sector. The name is padded
        // to 64 bytes, and its length counts bytes with the closing zero: "Workbook" gives 18.
        const auto entry = [&](const QString& name, uint8_t type, uint32_t child, uint32_t start, uint32_t length) {
            QByteArray e;
            for (QChar c : name)
                u16(e, c.unicode());
            e.append(QByteArray(64 - e.size(), '\0'));
            u16(e, uint16_t(name.isEmpty() ? 0 : (name.size() + 1) * 2));
            e.append(char(type));
            e.append(char(1));  // black
            u32(e, none);
            u32(e, none);
            u32(e, child);
            e.append(QByteArray(16 + 4 + 16, '\0'));
            u32(e, start);
            u32(e, length);
            u32(e, 0);
            return e;
        };
        // The root's child is entry 1, the Workbook stream, which starts at sector 1. The two
        // nameless entries of type 0 are unused and fill up the sector.
        QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, end, 0) + entry(QStringLiteral("Workbook"), 2, none, 1, size) +
                         entry(QString(), 0, none, 0, 0) + entry(QString(), 0, none, 0, 0);
        return header + fat + stream + dir;
    }
};

}  // namespace biff8
