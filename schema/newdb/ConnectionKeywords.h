#pragma once

#include "platform/db/DbConnection.h"

#include <QString>

// The PostgreSQL database korvel-newdb is pointed at, given in libpq's
// keyword form ("host=db.office port=5432 dbname=korvel user=korvel"): the
// keywords panels.udl can carry (host, port, dbname, user) and nothing else,
// so that every computer that reads the file reaches the same database the
// tables were made in. A password is refused: it belongs in ~/.pgpass or
// PGPASSWORD, never in a file that is copied from computer to computer.
// Throws DbError (Other) naming what is wrong.
ConnectionInfo parseConnectionKeywords(const QString &keywords);
