// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The control file of an update on the update server: which version it brings, the files it
// replaces and the texts the update wizard shows. Its format is our own (README, "The update
// control file"); it is signed, and its signature is checked before anything in it is believed.

#include "core/Error.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace nalvor {

class UpdateError : public Error
{
public:
    using Error::Error;
};

// The only two files an update may replace.
enum class UpdateTarget
{
    Program,     // "{APP}/<the program file's name>"
    AirportTable // "{DF}/LOGBOOK8.nx1": the airport table in the data folder
};

struct UpdateFile
{
    UpdateTarget target = UpdateTarget::Program;
    QString targetText; // as the control file gives it
    qint64 size = 0;
    QByteArray sha256; // 32 bytes
    QString source;    // a plain file name beside the control file on the server
};

struct UpdateControl
{
    QString version; // "6.06"
    std::vector<UpdateFile> files;
    QString whatsNew;
    QString license;

    const UpdateFile* file(UpdateTarget target) const;
};

inline constexpr int kUpdateKeyBytes = 32;
inline constexpr int kUpdateSignatureBytes = 64;

// Whether signature is the Ed25519 signature of text by publicKey, checked by libsodium, which also
// refuses what a signature forged around the algebra looks like: an S not below the group order, a
// key or R that is not the canonical encoding of a point, or one of small order. A signature or key
// of another size is refused.
bool isSignedBy(const QByteArray& text, const QByteArray& signature, const QByteArray& publicKey);

inline const QString kDataFolderPrefix = QStringLiteral("{DF}");
inline const QString kProgramFolderPrefix = QStringLiteral("{APP}");
inline constexpr qint64 kMaxControlFileBytes = 1 << 20;
inline constexpr qint64 kMaxUpdateFileBytes = qint64(1) << 30;

// Reads a control file; programName is the running program's file name, which a program target
// must name. Anything malformed, and a target other than the two allowed (an absolute path, "..",
// another folder or file), throws UpdateError naming the line.
UpdateControl parseUpdateControl(const QByteArray& text, const QString& programName);

// Compares two version texts "major.minor" by their numbers; <0, 0 or >0. A text that is no
// version compares below every version.
int compareVersions(const QString& a, const QString& b);

} // namespace nalvor
