#pragma once

#include "IniFile.h"

#include <QSqlDatabase>
#include <QString>

// Each register on a server numbers its documents in a series of its own, so that two registers
// selling while the server is away never give the same number, and the number printed is the one
// the server keeps. A document of series S is numbered S * kTamano + N (N = 1, 2, ...), so NUMERO
// stays unique across every register; series 0 is the shared numbering (NUMERO = IDF) of a single
// register and of the documents stored before. The database's trigger on DOCUMENTOS gives the
// next number of the register's series (table SERIES_CAJA) and keeps a number given.
namespace serieCaja {

constexpr int kTamano = 10000000;
// NUMERO is an INTEGER: the highest series whose numbers still fit.
constexpr int kMaxima = 213;

// Section "Caja", key "Serie": the register's series; 0 (the default) prefers the register's
// point of sale of [FacturaElectronica] (see elegir).
inline const IniNumberKey kSerie{QStringLiteral("Caja"), QStringLiteral("Serie"), 0, 0, 99999};

// The series the settings give this register, or prefer for it.
int deLaCaja(const IniFile &ini);

// Whether Tarvo.ini sets the register's series itself (kSerie), rather than leaving it to its
// point of sale.
bool fijada(const IniFile &ini);

// The series a register whose settings do not set one claims: the one it holds already, else
// preferida (its point of sale) when no other register holds it and it is in range, else the
// lowest one free. So registers that shared one point of sale before they had series keep
// selling. Throws DbError.
int elegir(const QSqlDatabase &server, const QString &caja, int preferida);

// Claims the series for the register named caja on the server (or finds it claimed by it) and
// returns the last number it gave within it. A series another register holds is refused with
// DbError in Spanish, and so is a series out of range; nothing changes then.
int registrar(const QSqlDatabase &server, const QString &caja, int serie);

// Sets the register's series in its local copy, so that the sales stored there while the server
// is away go on from ultimo (or from the last one stored there, when higher).
void continuarLocal(const QSqlDatabase &local, const QString &caja, int serie, int ultimo);

// The series and the number within it of a document number; series 0 for the shared numbering.
int serieDe(int numero);
int numeroEnSerie(int numero);

} // namespace serieCaja
