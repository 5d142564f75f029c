/*
 * Turns a text picture into rows of bullets. ParsePaintData cuts the text into rows, StartAngle
 * places column 0, and Fire walks the rows from the bottom up, launching a bullet for each star
 * and waiting between rows.
 */
#include "combat/zep_paint_shot.h"

#include <algorithm>
#include <cmath>

#include "engine/base/base.h"

std::vector<std::string> ZepPaintShot::ParsePaintData(std::string_view text) {
    std::vector<std::string> pieces;
    std::string line;
    bool open = false;  // characters since the last line end
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // Skips the second half of a "\r\n" pair, which would otherwise add an empty row and
            // one more delay.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            pieces.push_back(std::move(line));
            // A moved-from string has no promised content, so it is cleared before reuse.
            line.clear();
            open = false;
        } else {
            line.push_back(c);
            open = true;
        }
    }
    if (open) pieces.push_back(std::move(line));

    std::vector<std::string> picture;
    bool anything = false;
    for (std::string& piece : pieces) {
        // Comments go before the blank test, so a text of nothing but comments counts as empty.
        if (!piece.empty() && piece.front() == '#') continue;
        anything = anything || std::any_of(piece.begin(), piece.end(), [](char c) { return c != ' ' && c != '\t'; });
        picture.push_back(std::move(piece));
    }
    if (!anything) picture.clear();
    return picture;
}

float ZepPaintShot::StartAngle(int width, float centerAngle, float betweenAngle) {
    // With centre 180 and 3 degrees between columns, width 5 starts at 180 - 2 * 3 = 174 and width
    // 4 at 180 - 5 * 3 / 2 = 172.5.
    if (width % 2 == 1) return centerAngle - std::floor(static_cast<float>(width) / 2.0f) * betweenAngle;
    return centerAngle - static_cast<float>(width + 1) * betweenAngle / 2.0f;
}

engine::Routine ZepPaintShot::Fire() {
    if (BulletSpeed <= 0.0f || !PaintDataText) {
        engine::Debug::LogWarning("Cannot shot because BulletSpeed or PaintDataText is not set.");
        co_return;
    }
    const std::vector<std::string> picture = ParsePaintData(PaintDataText->text());
    // An empty picture must stop here, because back() below needs at least one row.
    if (!BeginShot(!picture.empty(), "Cannot load paint data because PaintDataText file is empty.")) co_return;
    // One start angle serves all rows, which keeps the columns lined up when widths differ. It is
    // fixed now, so changing PaintCenterAngle later does not turn a picture already being fired.
    const float start = StartAngle(static_cast<int>(picture.back().size()), PaintCenterAngle, BetweenAngle);
    for (std::size_t k = picture.size(); k-- > 0;) {
        if (k + 1 < picture.size()) co_await ZepUtil::WaitForSeconds(NextLineDelay);
        const std::string& line = picture[k];
        for (std::size_t j = 0; j < line.size(); ++j) {
            if (line[j] != '*') continue;
            if (!Launch(BulletSpeed, start + static_cast<float>(j) * BetweenAngle)) {
                FinishedShot();
                co_return;
            }
        }
    }
    FinishedShot();
}

void ZepPaintShot::VisitFields(engine::FieldVisitor& v) {
    ZepBaseShot::VisitFields(v);
    v("_PaintDataText", PaintDataText);
    v("_PaintCenterAngle", PaintCenterAngle);
    v("_BetweenAngle", BetweenAngle);
    v("_NextLineDelay", NextLineDelay);
}
