// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Kolmo developers <kolmo@kolmo.org>
#include "gui/ColourChoices.h"

#include "core/layers/LayerTable.h"

#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

// Builds the choices of a colour box as pairs of a shown name and an opaque colour, and draws the
// small picture that stands beside a colour. colourChoices() fills one list in three passes, and
// its second pass calls turkishColourName() to translate the names Qt supplies. That lookup is a
// binary search over a table sorted by byte value, and a name it does not find comes back as it
// was given. The functions keep no state between calls, so a list holds the system colours as they
// were when it was built.
QString turkishColourName(const QString &svgName)
{
    // The binary search below relies on this order by key, so a new entry must go in its
    // alphabetical place; one out of order may not be found, and can hide others too. Plain names
    // such as "black" or "red" are not in the table and come back untranslated.
    static const std::pair<const char *, const char16_t *> names[] = {
        {"aliceblue", u"alice mavisi"},
        {"antiquewhite", u"antika beyazı"},
        {"aquamarine", u"akuamarin"},
        {"azure", u"azur"},
        {"beige", u"bej"},
        {"bisque", u"bisküvi"},
        {"blanchedalmond", u"soluk badem"},
        {"blueviolet", u"mavi menekşe"},
        {"brown", u"kahverengi"},
        {"burlywood", u"ahşap"},
        {"cadetblue", u"harbiyeli mavisi"},
        {"chartreuse", u"şartröz"},
        {"chocolate", u"çikolata"},
        {"coral", u"mercan"},
        {"cornflowerblue", u"peygamber çiçeği mavisi"},
        {"cornsilk", u"mısır püskülü"},
        {"crimson", u"kızıl"},
        {"darkblue", u"koyu mavi"},
        {"darkcyan", u"koyu camgöbeği"},
        {"darkgoldenrod", u"koyu altın başak"},
        {"darkgray", u"koyu gri"},
        {"darkgreen", u"koyu yeşil"},
        {"darkkhaki", u"koyu haki"},
        {"darkmagenta", u"koyu eflatun"},
        {"darkolivegreen", u"koyu zeytin yeşili"},
        {"darkorange", u"koyu turuncu"},
        {"darkorchid", u"koyu orkide"},
        {"darkred", u"koyu kırmızı"},
        {"darksalmon", u"koyu somon"},
        {"darkseagreen", u"koyu deniz yeşili"},
        {"darkslateblue", u"koyu arduvaz mavisi"},
        {"darkslategray", u"koyu arduvaz grisi"},
        {"darkturquoise", u"koyu turkuaz"},
        {"darkviolet", u"koyu menekşe"},
        {"deeppink", u"koyu pembe"},
        {"deepskyblue", u"koyu gök mavisi"},
        {"dimgray", u"donuk gri"},
        {"dodgerblue", u"parlak mavi"},
        {"firebrick", u"kiremit"},
        {"floralwhite", u"çiçek beyazı"},
        {"forestgreen", u"orman yeşili"},
        {"gainsboro", u"duman grisi"},
        {"ghostwhite", u"hayalet beyazı"},
        {"gold", u"altın"},
        {"goldenrod", u"altın başak"},
        {"greenyellow", u"yeşil sarı"},
        {"honeydew", u"bal çiyi"},
        {"hotpink", u"canlı pembe"},
        {"indianred", u"hint kırmızısı"},
        {"indigo", u"çivit"},
        {"ivory", u"fildişi"},
        {"khaki", u"haki"},
        {"lavender", u"lavanta"},
        {"lavenderblush", u"lavanta pembesi"},
        {"lawngreen", u"çimen yeşili"},
        {"lemonchiffon", u"limon kreması"},
        {"lightblue", u"açık mavi"},
        {"lightcoral", u"açık mercan"},
        {"lightcyan", u"açık camgöbeği"},
        {"lightgoldenrodyellow", u"açık altın sarısı"},
        {"lightgray", u"açık gri"},
        {"lightgreen", u"açık yeşil"},
        {"lightpink", u"açık pembe"},
        {"lightsalmon", u"açık somon"},
        {"lightseagreen", u"açık deniz yeşili"},
        {"lightskyblue", u"açık gök mavisi"},
        {"lightslategray", u"açık arduvaz grisi"},
        {"lightsteelblue", u"açık çelik mavisi"},
        {"lightyellow", u"açık sarı"},
        {"limegreen", u"limon yeşili"},
        {"linen", u"keten"},
        {"mediumaquamarine", u"orta akuamarin"},
        {"mediumblue", u"orta mavi"},
        {"mediumorchid", u"orta orkide"},
        {"mediumpurple", u"orta mor"},
        {"mediumseagreen", u"orta deniz yeşili"},
        {"mediumslateblue", u"orta arduvaz mavisi"},
        {"mediumspringgreen", u"orta bahar yeşili"},
        {"mediumturquoise", u"orta turkuaz"},
        {"mediumvioletred", u"orta menekşe kırmızısı"},
        {"midnightblue", u"gece mavisi"},
        {"mintcream", u"nane kreması"},
        {"mistyrose", u"puslu gül"},
        {"moccasin", u"mokasen"},
        {"navajowhite", u"navajo beyazı"},
        {"oldlace", u"eski dantel"},
        {"olivedrab", u"zeytin hakisi"},
        {"orange", u"turuncu"},
        {"orangered", u"turuncu kırmızı"},
        {"orchid", u"orkide"},
        {"palegoldenrod", u"soluk altın başak"},
        {"palegreen", u"soluk yeşil"},
        {"paleturquoise", u"soluk turkuaz"},
        {"palevioletred", u"soluk menekşe kırmızısı"},
        {"papayawhip", u"papaya kreması"},
        {"peachpuff", u"şeftali"},
        {"peru", u"peru"},
        {"pink", u"pembe"},
        {"plum", u"erik"},
        {"powderblue", u"pudra mavisi"},
        {"rebeccapurple", u"rebecca moru"},
        {"rosybrown", u"gül kurusu"},
        {"royalblue", u"kraliyet mavisi"},
        {"saddlebrown", u"eyer kahvesi"},
        {"salmon", u"somon"},
        {"sandybrown", u"kum kahvesi"},
        {"seagreen", u"deniz yeşili"},
        {"seashell", u"deniz kabuğu"},
        {"sienna", u"siena"},
        {"skyblue", u"gök mavisi"},
        {"slateblue", u"arduvaz mavisi"},
        {"slategray", u"arduvaz grisi"},
        {"snow", u"kar beyazı"},
        {"springgreen", u"bahar yeşili"},
        {"steelblue", u"çelik mavisi"},
        {"tan", u"ten rengi"},
        {"thistle", u"devedikeni"},
        {"tomato", u"domates"},
        {"turquoise", u"turkuaz"},
        {"violet", u"menekşe"},
        {"wheat", u"buğday"},
        {"whitesmoke", u"duman beyazı"},
        {"yellowgreen", u"sarı yeşil"},
    };
    // Kept in a local because the search compares against its bytes. The table's keys are plain
    // ASCII, so a character lost in the conversion to Latin-1 cannot cause a wrong match.
    const QByteArray key = svgName.toLatin1();
    const auto *end = std::end(names);
    // Finds the first entry that does not sort before the key, which need not be the key itself:
    // "grey" sorts after "greenyellow" and so lands on "honeydew".
    const auto *found = std::lower_bound(std::begin(names), end, key, [](const auto &entry, const QByteArray &k) {
        return std::strcmp(entry.first, k.constData()) < 0;
    });
    // The test against the end must come first: a name that sorts after "yellowgreen" leaves
    // nothing to read. The second test tells a real match from a mere neighbour.
    if (found != end && key == found->first)
        return QString::fromUtf16(found->second);
    return svgName;
}

// The passes run in order of precedence: a colour already in the palette keeps its palette name,
// since the second pass skips a value that is listed. The system colours are added without that
// test.
std::vector<NamedColour> colourChoices()
{
    // The position ties a name to its colour: entry 0 names palette index 1 and entry 15 names
    // index 16, so the order here must follow LayerPalette().
    static const char16_t *const basicNames[16] = {
        u"siyah",  u"bordo",   u"yeşil",       u"zeytin yeşili", u"lacivert", u"mor",   u"petrol mavisi", u"gri",
        u"gümüş",  u"kırmızı", u"parlak yeşil", u"sarı",          u"mavi",     u"fuşya", u"camgöbeği",      u"beyaz",
    };
    std::vector<NamedColour> list;
    for (int i = 1; i <= 16; ++i)
        list.push_back({QString::fromUtf16(basicNames[i - 1]), LayerPalette(i)});
    // Captures the list by reference, so it also sees what the loop below has just added. Of two
    // spellings with one value, such as "darkgray" and "darkgrey", the one met first is kept.
    const auto listed = [&list](QRgb rgb) {
        for (const NamedColour &c : list)
            if (c.rgb == rgb)
                return true;
        return false;
    };
    for (const QString &name : QColor::colorNames()) {
        // rgb() gives an opaque value whatever the alpha of the named colour, and the comparison
        // in listed() covers the alpha byte as well.
        const QRgb rgb = QColor::fromString(name).rgb();
        if (!listed(rgb))
            list.push_back({turkishColourName(name), rgb});
    }
    static const std::pair<QPalette::ColorRole, const char16_t *> roles[] = {
        {QPalette::Window, u"Pencere"},
        {QPalette::WindowText, u"Pencere yazısı"},
        {QPalette::Base, u"Zemin"},
        {QPalette::AlternateBase, u"İkinci zemin"},
        {QPalette::Text, u"Yazı"},
        {QPalette::PlaceholderText, u"Yer tutucu yazı"},
        {QPalette::Button, u"Düğme"},
        {QPalette::ButtonText, u"Düğme yazısı"},
        {QPalette::BrightText, u"Parlak yazı"},
        {QPalette::Light, u"Açık"},
        {QPalette::Midlight, u"Yarı açık"},
        {QPalette::Mid, u"Orta"},
        {QPalette::Dark, u"Koyu"},
        {QPalette::Shadow, u"Gölge"},
        {QPalette::Highlight, u"Vurgu"},
        {QPalette::HighlightedText, u"Vurgulu yazı"},
        {QPalette::ToolTipBase, u"İpucu zemini"},
        {QPalette::ToolTipText, u"İpucu yazısı"},
        {QPalette::Link, u"Bağlantı"},
        {QPalette::LinkVisited, u"Açılmış bağlantı"},
    };
    // Read at the time of the call; a later change of the system's theme does not reach a list
    // already built.
    const QPalette palette = QApplication::palette();
    // Roles are listed even when they share a value, so a theme that paints windows and buttons
    // alike gives two entries with different names and the same colour.
    for (const auto &[role, name] : roles)
        list.push_back({QString::fromUtf16(name), palette.color(QPalette::Active, role).rgb()});
    return list;
}

QIcon swatch(QRgb rgb)
{
    QPixmap pixmap(16, 12);
    // A new pixmap has undefined contents until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // This QColor constructor ignores the alpha byte, so the swatch is filled opaquely.
    painter.setBrush(QColor(rgb));
    // The outline is drawn one pixel beyond the given width and height, so 15 by 11 covers the 16
    // by 12 pixmap exactly and leaves 14 by 10 pixels of colour inside.
    painter.drawRect(0, 0, 15, 11);
    // Painting has to be finished before the pixmap is handed to the icon.
    painter.end();
    // The same picture when highlighted: a swatch must not change its colour.
    QIcon icon(pixmap);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}
