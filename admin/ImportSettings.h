#pragma once

#include "ImportReader.h"

#include <QList>
#include <QString>

// What an import reads and how, kept as a plain INI file a person can also write:
//
//   [Importar]
//   Tipo=xlsx            ; xls xlsx ods docx csv fijo access
//   Hoja=Lista           ; sheet, Access table, or number of a .docx table (1 = first)
//   FilaInicial=2
//   SeparadorDecimal=,
//   SeparadorCampos=;    ; csv: , ; or tab
//   Codificacion=UTF-8   ; text files: UTF-8 or Windows-1252
//   TextoVerdadero=Verdadero  ; these texts in a cell mean yes, no and nothing (any case)
//   TextoFalso=Falso
//   TextoNulo=Nulo
//   RegistrarErrores=0
//   Actualizar=0         ; 1: a code that exists updates that article
//   [Columnas]
//   CODIGO=A             ; letter (sheets), name or number (csv, Access, .docx), start-length (fijo)
//
// A ";" after a blank starts a comment.
struct ImportSettings
{
    ImportReader::Kind tipo = ImportReader::Kind::Xlsx;
    QString hoja;
    int filaInicial = 1;
    QChar separadorDecimal = u',';
    QChar separadorCampos = u';';
    QString codificacion = QStringLiteral("UTF-8");
    QString textoVerdadero = QStringLiteral("Verdadero");
    QString textoFalso = QStringLiteral("Falso");
    QString textoNulo = QStringLiteral("Nulo");
    bool registrarErrores = false;
    bool actualizar = false;
    // Article column (CODIGO, DESCRIPCION, ID_RUBRO or RUBRO...) and where it is in the source.
    QList<std::pair<QString, QString>> columnas;

    ImportReader::TextOptions textOptions() const { return {separadorCampos, codificacion}; }

    // Reads a settings file; false with the reason, in Spanish, in *error.
    bool load(const QString &path, QString *error);
    bool save(const QString &path, QString *error) const;
};
