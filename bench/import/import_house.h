// The house of the import benchmark: a new installation in a temporary folder (the schema and
// seed of data/), one data session over it, the booking connection WEB1 of the own booking
// server selling allotment Q1 (double rooms of room type 1) from 1 July 2030, its reservation
// types, counters and booking kind, the article a booking brings, the rooms and the
// allocation template, and a guest file of many guests.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QString>
#include <QTemporaryDir>

#include "platform/db/db_fwd.h"
#include "platform/xbase/date.h"
#include "platform/xbase/value.h"

namespace bench_import {

using row = std::vector<std::pair<QString, xbase::value>>;

// 2030-07-01 + `days`.
xbase::date july(int days);

class import_house {
public:
    // The allotment's days and its count a night.
    static constexpr int allotment_days = 60, allotment_count = 100;

    import_house();
    ~import_house();
    import_house(const import_house&) = delete;
    import_house& operator=(const import_house&) = delete;

    QString root() const { return dir_.path(); }
    std::shared_ptr<db::installation> installation() const { return inst_; }
    db::session& session() { return *session_; }
    QString file(const char* database) const;

    // Stores a row (org and firm of the house unless named); while rows are held they wait in
    // their table's buffer and release_rows stores each table in one save.
    void insert(const QString& table, const row& fields);
    void hold_rows();
    void release_rows();
    void execute(const QString& sql, const std::vector<xbase::value>& params = {});

    // `rooms` double rooms of type 1 ("R001" ...) with template "T" listing them in order,
    // the connection's default template when `allocation` is set.
    void rooms(int rooms, bool allocation);
    // `guests` guests of the guest file: the n-th (from 1) is "Guest<n>" with the e-mail
    // guest<n>@example.org, last names of few sounds.
    void guests(int guests);

private:
    QTemporaryDir dir_;
    std::shared_ptr<db::installation> inst_;
    std::unique_ptr<db::session> session_;
    bool holding_ = false;
    std::vector<QString> held_;
};

}  // namespace bench_import
