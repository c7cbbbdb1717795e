/*
 * Tests MediaLibraryItem: reading from JSON through fromJson with a feature level, the properties
 * and folders it extracts, title translation in displayTitle, permission strings, create() and the
 * definition constructor. MarkingTranslator, installed on the application, wraps the texts of one
 * context in angle brackets, so a test can tell a translated title from a raw one. read parses the
 * bytes into a QJsonDocument before passing them on.
 */
#include "repositories/medialibraryitem.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTest>
#include <QTranslator>

namespace {

// Answers every text of one context with a marked form.
class MarkingTranslator : public QTranslator
{
public:
    // Keeps the pointer rather than a copy, so the context string must outlive the translator; a
    // string literal does.
    explicit MarkingTranslator(const char *context) : m_context(context) {}
    // The translator loads no catalogue but still answers, so it reports itself as non-empty.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string for any other context means "not translated", so the source text stands.
        if (qstrcmp(context, m_context) != 0)
            return QString();
        return QStringLiteral("<") + QString::fromUtf8(source) + QStringLiteral(">");
    }

private:
    const char *m_context;
};

MediaLibraryItem read(const QByteArray &json, int featureLevel, bool *ok)
{
    return MediaLibraryItem::fromJson(QJsonDocument::fromJson(json), featureLevel, ok);
}

} // namespace

class TestMediaLibraryItem : public QObject
{
    Q_OBJECT

private slots:
    void fromJsonKinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("type");
        const QByteArray body = R"({"uid": "{u}", "name": "N"})";
        // The kind key chooses the clip type. In the second row "video" is a string rather than an
        // object, so the photo object decides the type.
        QTest::newRow("effect") << QByteArray(R"({"effect": )" + body + "}") << true
                                << int(Enums::EffectClip);
        QTest::newRow("video string, photo object")
            << QByteArray(R"({"video": "x", "photo": )" + body + "}") << true
            << int(Enums::PhotoClip);
        QTest::newRow("texteffect")
            << QByteArray(R"({"texteffect": )" + body + "}") << true << int(Enums::TextClip);
        QTest::newRow("transition")
            << QByteArray(R"({"transition": )" + body + "}") << true << int(Enums::TransitionClip);
        QTest::newRow("no kind") << QByteArray(R"({"other": )" + body + "}") << false
                                 << int(Enums::UndefinedClip);
        // A missing uid or a name that is not a string fails, yet the kind already found still
        // sets the type.
        QTest::newRow("no uid") << QByteArray(R"({"effect": {"name": "N"}})") << false
                                << int(Enums::EffectClip);
        QTest::newRow("name is a number") << QByteArray(R"({"effect": {"uid": "{u}", "name": 3}})")
                                          << false << int(Enums::EffectClip);
        QTest::newRow("array document")
            << QByteArray("[1, 2]") << false << int(Enums::UndefinedClip);
        // The item keeps the type of the kind it found.
        QTest::newRow("empty body")
            << QByteArray(R"({"effect": {}})") << false << int(Enums::EffectClip);
    }
    void fromJsonKinds()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(int, type);
        bool success = !ok; // must be overwritten either way
        const MediaLibraryItem item = read(json, -1, &success);
        QCOMPARE(success, ok);
        QCOMPARE(int(item.type), type);
        if (ok) {
            QCOMPARE(item.uuid, QStringLiteral("{u}"));
            QCOMPARE(item.untranslatedTitle, QStringLiteral("N"));
            // The JSON name goes to untranslatedTitle; title stays empty for the user's own name.
            QVERIFY(item.title.isEmpty());
            // Parsed items come without Play or Remove permission.
            QVERIFY(!item.permission.Play && !item.permission.Remove);
        }
        read(json, -1, nullptr); // a null flag is allowed
    }

    void featureLevel_data()
    {
        QTest::addColumn<QByteArray>("level");
        QTest::addColumn<int>("caller");
        QTest::addColumn<bool>("ok");
        // The item's feature_level must not exceed the caller's; a caller level of -1 accepts any
        // item. A feature_level given as text counts as 9999, so it needs a caller level of at
        // least 9999.
        QTest::newRow("1 at 0") << QByteArray("1") << 0 << false;
        QTest::newRow("1 at 1") << QByteArray("1") << 1 << true;
        QTest::newRow("1 at -1") << QByteArray("1") << -1 << true;
        QTest::newRow("text counts as 9999") << QByteArray("\"x\"") << 9998 << false;
        QTest::newRow("text at 9999") << QByteArray("\"x\"") << 9999 << true;
    }
    void featureLevel()
    {
        QFETCH(QByteArray, level);
        QFETCH(int, caller);
        QFETCH(bool, ok);
        bool success = false;
        read(R"({"texteffect": {"uid": "{u}", "name": "N", "feature_level": )" + level + "}}",
             caller, &success);
        QCOMPARE(success, ok);
    }

    void members()
    {
        bool ok = false;
        const MediaLibraryItem item = read(R"({"effect": {
            "uid": "{u}", "name": "N", "icon": ":/png/x.png", "presentation_point": 0.3,
            "shaders": [5, "{A}", "{B}"], "parent_id": "", "folders": ["{F}", 7, "{G}"],
            "legacy_props": [
                {"legacy_name": "TextColor", "legacy_value": "#FFFFFFFF"},
                {"legacy_name": "Level", "legacy_value": 128},
                {"legacy_name": "Folder", "legacy_value": "{A3B445C3-868C-452E-8818-447A27B8DCF0}"},
                {"legacy_name": "Skipped", "legacy_value": null},
                "not an object",
                {"legacy_name": "Level", "legacy_value": 64}
            ]}})",
                                           -1, &ok);
        QVERIFY(ok);
        // Keys are renamed into properties: icon becomes IconPath and presentation_point becomes
        // PresentationPoint.
        QCOMPARE(item.properties.value("IconPath").toString(), QStringLiteral(":/png/x.png"));
        QCOMPARE(item.properties.value("PresentationPoint").toDouble(), 0.3);
        // The non-string 5 in shaders is skipped and only the first string, "{A}", is kept.
        QCOMPARE(item.properties.value(MediaLibraryItemProperties::Shader).toString(),
                 QStringLiteral("{A}"));
        // parent_id comes first, even when empty, followed by the string entries of folders; the 7
        // is skipped.
        QCOMPARE(item.folders, (QStringList{QString(), "{F}", "{G}"}));
        // Legacy values change type: the colour text comes back as a QColor, the number as a
        // double, and the braced text stays a QString. A null value and an element that is not an
        // object are skipped.
        QCOMPARE(item.properties.value("TextColor").userType(), int(QMetaType::QColor));
        QCOMPARE(item.properties.value("TextColor").value<QColor>(), QColor(Qt::white));
        QCOMPARE(item.properties.value("Level").userType(), int(QMetaType::Double));
        QCOMPARE(item.properties.value("Level").toDouble(), 64.0); // a later element overwrites
        QCOMPARE(item.properties.value("Folder").userType(), int(QMetaType::QString));
        QVERIFY(!item.properties.contains("Skipped"));
        QVERIFY(item.translationContext.isEmpty());
    }

    void emptyShaderString()
    {
        bool ok = false;
        const MediaLibraryItem item =
            read(R"({"texteffect": {"uid": "{u}", "name": "N", "shaders": [""]}})", -1, &ok);
        QVERIFY(ok);
        // An empty shader string is still stored, as an empty value under the key.
        QVERIFY(item.properties.contains(MediaLibraryItemProperties::Shader));
        QCOMPARE(item.properties.value(MediaLibraryItemProperties::Shader).toString(), QString());
    }

    void displayTitle()
    {
        MediaLibraryItem item;
        item.untranslatedTitle = QStringLiteral("Blur");
        // Without a translation context the raw title is shown as it is.
        QCOMPARE(item.displayTitle(), QStringLiteral("Blur"));
        item.translationContext = QStringLiteral("Repositories_Filters");
        MarkingTranslator translator("Repositories_Filters");
        QCoreApplication::installTranslator(&translator);
        // With a context, the raw title goes through translators for that context.
        QCOMPARE(item.displayTitle(), QStringLiteral("<Blur>"));
        item.title = QStringLiteral("Mine");
        // A user title takes precedence over any translation.
        QCOMPARE(item.displayTitle(), QStringLiteral("Mine"));
        // The translator lives on the stack, so it must be removed before it goes out of scope.
        QCoreApplication::removeTranslator(&translator);
    }

    void permissionsAndCreate()
    {
        // A default item has no permissions, which gives an empty string.
        QCOMPARE(MediaLibraryItem::permissionsToString(MediaLibraryItem().permission), QString());
        const MediaLibraryItem a = MediaLibraryItem::create();
        const MediaLibraryItem b = MediaLibraryItem::create();
        // create() grants five permissions, listed in this fixed order and joined with ", ".
        QCOMPARE(MediaLibraryItem::permissionsToString(a.permission),
                 QStringLiteral("Play, PlaceOnTimeline, Rename, Remove, ShowInShell"));
        QVERIFY(a.uuid != b.uuid);
        // create() also gives each item its own braced uuid and a valid timeAdded.
        QVERIFY(a.uuid.startsWith('{') && a.uuid.endsWith('}'));
        QVERIFY(a.timeAdded.isValid());
        MediaLibraryItem::Permissions some;
        some.Rename = true;
        some.ShowInShell = true;
        QCOMPARE(MediaLibraryItem::permissionsToString(some),
                 QStringLiteral("Rename, ShowInShell"));
    }

    void definitionConstructor()
    {
        const MediaLibraryItem withIcon(Enums::ColorClip, "{c}", "Ctx", "Red", ":/i.svg", "{f}");
        // A non-empty icon becomes IconPath, and an empty one is left out of properties.
        QCOMPARE(withIcon.properties.value("IconPath").toString(), QStringLiteral(":/i.svg"));
        QCOMPARE(withIcon.folders, QStringList{"{f}"});
        const MediaLibraryItem noIcon(Enums::ColorClip, "{c}", "Ctx", "Red", QString(), QString());
        QVERIFY(!noIcon.properties.contains("IconPath"));
        QCOMPARE(noIcon.folders, QStringList{QString()}); // the empty folder is still appended
        // An item compares equal to its uuid string.
        QVERIFY(noIcon == QStringLiteral("{c}"));
    }
};

QTEST_GUILESS_MAIN(TestMediaLibraryItem)
#include "tst_medialibraryitem.moc"
