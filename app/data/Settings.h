// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings of section "settings" of Nalvor.Ini, one typed accessor per key, each with the one
// default every reader uses. Values are plain text: Booleans "1"/"0" (true when the number is not
// 0), whole numbers in decimal, decimals with the program's decimal separator, dates as ISO
// yyyy-mm-dd. A value that cannot be read as its type reads as the key's default, so a hand-edited
// or damaged file never stops the program; a date in the short date format of an older file is
// still read.

#include "ini/IniFile.h"

#include <QDate>
#include <QString>

namespace nalvor {

class Settings
{
public:
    explicit Settings(IniFile& ini) : m_ini(ini) {}

    inline static const QString kSection = QStringLiteral("settings");

    // Typed access to any key of the section.
    QString readText(const QString& key, const QString& defaultValue) const;
    void writeText(const QString& key, const QString& value); // carriage returns and line feeds dropped
    bool hasValue(const QString& key) const { return m_ini.valueExists(kSection, key); }
    bool readBool(const QString& key, bool defaultValue) const;
    void writeBool(const QString& key, bool value);
    int readInt(const QString& key, int defaultValue) const;
    // Whether the key holds text that readInt cannot read, and so reads as its default; a missing or
    // empty value is no such text.
    bool isUnreadableInt(const QString& key) const;
    void writeInt(const QString& key, int value);
    QDate readDate(const QString& key) const;              // invalid when missing, empty or unreadable
    void writeDate(const QString& key, const QDate& date); // an invalid date writes an empty value
    // A decimal: the first ',' or '.' is the decimal separator, whatever the program's separator is;
    // a missing, empty or unreadable value is 0.
    double readFloat(const QString& key) const;
    void writeFloat(const QString& key, double value);

    // The keys.
    bool mins() const { return readBool(QStringLiteral("mins"), false); }
    void setMins(bool v) { writeBool(QStringLiteral("mins"), v); }
    bool expiryWarnings() const; // "exp": "on" or "off"
    void setExpiryWarnings(bool on);
    int days() const { return readInt(QStringLiteral("days"), 0); }
    void setDays(int v) { writeInt(QStringLiteral("days"), v); }
    QString regn() const { return readText(QStringLiteral("regn"), QStringLiteral("G-")); }
    void setRegn(const QString& v) { writeText(QStringLiteral("regn"), v); }
    int country() const { return readInt(QStringLiteral("Country"), 44); }
    void setCountry(int v) { writeInt(QStringLiteral("Country"), v); }
    void setDateFormat(const QString& v) { writeText(QStringLiteral("DateFormat"), v); }
    int costs() const { return readInt(QStringLiteral("Costs"), 0); }
    void setCosts(int v) { writeInt(QStringLiteral("Costs"), v); }
    bool confirmSaved() const { return readBool(QStringLiteral("confirmsaved"), true); }
    void setConfirmSaved(bool v) { writeBool(QStringLiteral("confirmsaved"), v); }
    bool colorBanding() const { return readBool(QStringLiteral("colorbanding"), true); }
    void setColorBanding(bool v) { writeBool(QStringLiteral("colorbanding"), v); }
    qint32 editColor() const { return readInt(QStringLiteral("EditColor"), 0xAEEAEA); }
    void setEditColor(qint32 v) { writeInt(QStringLiteral("EditColor"), v); }
    qint32 noEditColor() const { return readInt(QStringLiteral("NoEditColor"), 0xF3D9D9); }
    void setNoEditColor(qint32 v) { writeInt(QStringLiteral("NoEditColor"), v); }
    int frLookup() const { return readInt(QStringLiteral("FRLookup"), 0); }
    void setFrLookup(int v) { writeInt(QStringLiteral("FRLookup"), v); }
    int palm() const { return readInt(QStringLiteral("Palm"), 0); }
    QDate lookupDate() const { return readDate(QStringLiteral("lookupdate")); }
    void setLookupDate(const QDate& v) { writeDate(QStringLiteral("lookupdate"), v); }
    QDate firstDate() const { return readDate(QStringLiteral("firstdate")); }
    void setFirstDate(const QDate& v) { writeDate(QStringLiteral("firstdate"), v); }
    QDate backupDate() const { return readDate(QStringLiteral("backupdate")); }
    void setBackupDate(const QDate& v) { writeDate(QStringLiteral("backupdate"), v); }
    QString backupDir() const { return readText(QStringLiteral("BackupDir"), QString()); }
    void setBackupDir(const QString& v) { writeText(QStringLiteral("BackupDir"), v); }
    bool nalClose() const { return readBool(QStringLiteral("NalClose"), false); }
    void setNalClose(bool v) { writeBool(QStringLiteral("NalClose"), v); }
    QString prodVer() const { return readText(QStringLiteral("ProdVer"), QStringLiteral("0")); }
    void setProdVer(const QString& v) { writeText(QStringLiteral("ProdVer"), v); }
    QDate checkUpdate() const { return readDate(QStringLiteral("CheckUpdate")); }
    void setCheckUpdate(const QDate& v) { writeDate(QStringLiteral("CheckUpdate"), v); }
    // The address of the folder on the update server that holds the update's control file.
    QString updateServer() const
    {
        return readText(QStringLiteral("UpdateServer"),
                        QStringLiteral("https://www.nalvor.com/RUVAVUVA/V6/"));
    }
    int printRecsNo() const { return readInt(QStringLiteral("PrintRecsNo"), 20); }
    void setPrintRecsNo(int v) { writeInt(QStringLiteral("PrintRecsNo"), v); }
    int printFontSize() const { return readInt(QStringLiteral("PrintFontSize"), 8); }
    void setPrintFontSize(int v) { writeInt(QStringLiteral("PrintFontSize"), v); }
    bool printDatePage() const { return readBool(QStringLiteral("PrintDatePage"), true); }
    void setPrintDatePage(bool v) { writeBool(QStringLiteral("PrintDatePage"), v); }
    bool printDateRange() const { return readBool(QStringLiteral("PrintDateRange"), true); }
    void setPrintDateRange(bool v) { writeBool(QStringLiteral("PrintDateRange"), v); }
    double frLeftMarginCm() const { return readFloat(QStringLiteral("FRLeftMarginCm")); }
    void setFrLeftMarginCm(double v) { writeFloat(QStringLiteral("FRLeftMarginCm"), v); }
    double simLeftMarginCm() const { return readFloat(QStringLiteral("SimLeftMarginCm")); }
    void setSimLeftMarginCm(double v) { writeFloat(QStringLiteral("SimLeftMarginCm"), v); }
    QString caps() const { return readText(QStringLiteral("caps"), QStringLiteral("?")); }
    void setCaps(const QString& v) { writeText(QStringLiteral("caps"), v); }
    QString speeds() const { return readText(QStringLiteral("speeds"), QStringLiteral("?")); }
    void setSpeeds(const QString& v) { writeText(QStringLiteral("speeds"), v); }

private:
    IniFile& m_ini;
};

// The display names of the five rating expiries of the exit warnings, section "Ratings": key
// PRating<k> (JAR) or PRating<50 + k> (non-JAR), k = 3..7; default the rating's short name followed
// by " Rating" (also when there is no settings file).
inline const QStringList RatingNames = {QStringLiteral("IR"), QStringLiteral("IMC"), QStringLiteral("M/E"),
                                        QStringLiteral("Night"), QStringLiteral("Instructor")};
QString ratingDisplayName(const IniFile* ini, int key);

} // namespace nalvor
