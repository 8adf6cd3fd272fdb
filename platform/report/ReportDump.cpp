// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/ReportDump.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace nalvor::report {

namespace {

QString inches(double value)
{
    return QString::number(value, 'f', 2);
}

// A position in hundredths of an inch: texts whose baselines round alike share a line.
int hundredths(float value)
{
    // Rounds to the nearest hundredth: baselines at 1.234 and 1.2349 in both give 123, so their
    // texts print as one line, and the integer key sorts exactly in the map.
    return int(std::lround(double(value) * 100));
}

void dumpPage(const ReportPage& page, QString& out)
{
    // Texts grouped by rounded baseline; the ordered map prints lines top to bottom, and each
    // vector keeps the order in which the texts were recorded.
    std::map<int, std::vector<const DrawOp*>> lines;
    int rules = 0, fills = 0, images = 0;
    for (const DrawOp& op : page.ops) {
        switch (op.kind) {
        case DrawOp::Kind::Text:
            lines[hundredths(op.y1)].push_back(&op);
            break;
        case DrawOp::Kind::Line:
            ++rules;
            break;
        case DrawOp::Kind::Rect: // counted as its four sides, as it was once drawn
            rules += 4;
            break;
        case DrawOp::Kind::Fill:
            ++fills;
            break;
        case DrawOp::Kind::Image:
            ++images;
            break;
        }
    }
    out += QStringLiteral("lines %1, fills %2, images %3\n").arg(rules).arg(fills).arg(images);
    for (auto& [y, texts] : lines) {
        // Sorted on rounded x, and stable, so texts at one rounded position keep their recording
        // order and the dump stays the same from run to run.
        std::stable_sort(texts.begin(), texts.end(), [](const DrawOp* a, const DrawOp* b) {
            return hundredths(a->x1) < hundredths(b->x1);
        });
        // The key turns back into inches, so a line shows its baseline to two decimals.
        out += inches(y / 100.0);
        for (const DrawOp* op : texts)
            out += QStringLiteral("  ") + inches(op->x1) + QStringLiteral(" \"") + op->text + u'"';
        out += u'\n';
    }
}

} // namespace

QString textDump(const ReportDocument& doc)
{
    const PageSetup& setup = doc.setup();
    QString out = QStringLiteral("title \"%1\", paper %2 x %3 in%4, %5 pages\n")
                      .arg(doc.title(), inches(setup.width), inches(setup.height),
                           setup.landscape ? QStringLiteral(" landscape") : QString(),
                           QString::number(doc.pageCount()));
    for (int i = 0; i < doc.pageCount(); ++i) {
        // Pages are numbered from 1 here, though the document indexes them from 0.
        out += QStringLiteral("\npage %1: ").arg(i + 1);
        dumpPage(doc.page(i), out);
    }
    return out;
}

} // namespace nalvor::report
