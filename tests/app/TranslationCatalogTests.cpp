/*
 * Reads each zandle_*.ts translation file with a streaming XML reader and checks its messages. The
 * first test requires each message to have a non-empty English source, a finished translation, and
 * the same placeholders in every translation as in its source. readMessages walks the file and
 * remembers the latest <name> as the context for the <message> elements that follow; it hands each
 * message to readMessage. The second test loads each file's compiled .qm from the :/i18n/
 * resources and checks that QTranslator returns the text the .ts file holds for each singular
 * message.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>
#include <vector>

namespace zandle {
namespace {

// One text of a translation file: its context, the English source and what it becomes.
struct Message {
    QString context;
    QString source;
    QStringList translations;  // one per plural form, else one
    QString state;             // the translation's type: empty when finished
};

// The <message> the reader is in, up to its end.
Message readMessage(QXmlStreamReader& xml, const QString& context) {
    // Starts from the context of the enclosing <context>; source, state and translations fill in
    // as their elements appear.
    Message m{context, {}, {}, {}};
    // readNextStartElement returns false at the </message> end tag, so the loop ends inside this
    // message and readMessages carries on after it.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"source") {
            m.source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            m.state = xml.attributes().value(QStringLiteral("type")).toString();
            QString text;
            // Reads token by token instead of with readElementText, because a plural translation
            // holds <numerusform> children, and by default readElementText reports an error on
            // child elements.
            while (!xml.atEnd() &&
                   !(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"translation")) {
                if (xml.isStartElement() && xml.name() == u"numerusform")
                    m.translations << xml.readElementText();
                else if (xml.isCharacters())
                    text += xml.text();
            }
            // A translation with no numerusform children counts as one form holding its collected
            // text; an empty <translation> gives one empty string, which the first test rejects.
            if (m.translations.isEmpty()) m.translations << text;
        } else {
            xml.skipCurrentElement();  // comments and locations
        }
    }
    return m;
}

std::vector<Message> readMessages(const QString& path) {
    std::vector<Message> messages;
    QFile file(path);
    // An unopenable file yields no messages, which the first test's non-empty check then reports.
    if (!file.open(QIODevice::ReadOnly)) return messages;
    QXmlStreamReader xml(&file);
    QString context;
    while (!xml.atEnd()) {
        // Only start tags matter here; end tags, text and comments are passed over, and everything
        // nested inside a message is consumed by readMessage.
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name")
            context = xml.readElementText();
        else if (xml.name() == u"message")
            messages.push_back(readMessage(xml, context));
    }
    // A malformed file fails the calling test here, yet the messages read before the error are
    // still returned.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return messages;
}

// "%1", "%2", "%n"… of a text, in order of their numbers.
std::string placeholders(const QString& text) {
    QStringList found;
    // Matches %1, %L1, %n and %Ln but keeps only the number or n, so a localised %L1 counts the
    // same as %1.
    static const QRegularExpression placeholder(QStringLiteral("%L?(\\d+|n)"));
    for (const auto& match : placeholder.globalMatch(text)) found << match.captured(1);
    // Sorting makes the comparison ignore order, since a translation may reorder its arguments:
    // "%2 of %1" gives "1 2". A placeholder used twice is kept twice, so repeats must match as
    // well.
    found.sort();
    return found.join(' ').toStdString();
}

QStringList translationFiles() {
    const QDir folder(QStringLiteral(ZANDLE_TRANSLATIONS_DIR));
    QStringList files;
    for (const QString& name : folder.entryList({QStringLiteral("zandle_*.ts")}, QDir::Files))
        files << folder.filePath(name);
    return files;
}

TEST(TranslationCatalogue, EveryTextIsTranslatedWithItsPlaceholders) {
    const QStringList files = translationFiles();
    // With no files the loops below would pass without checking anything, so the test stops here.
    ASSERT_FALSE(files.isEmpty());
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    // Words of another desktop that the Linux texts do not use.
    const QString foreign[] = {"访达", "废纸篓", "⌃", "⌥", "菜单栏", "Liquid Glass"};
    for (const QString& file : files) {
        const std::vector<Message> messages = readMessages(file);
        ASSERT_FALSE(messages.empty()) << file.toStdString();
        for (const Message& m : messages) {
            // Every failure below then names the file, the context and the source, so the message
            // can be found in the .ts file.
            SCOPED_TRACE((QFileInfo(file).fileName() + ": " + m.context + " / " + m.source).toStdString());
            EXPECT_FALSE(m.source.trimmed().isEmpty());
            EXPECT_FALSE(m.source.contains(han)) << "the sources are English";
            EXPECT_FALSE(m.source.contains(QStringLiteral("..."))) << "an ellipsis is one character";
            // An unfinished or obsolete translation carries a type attribute; only a translation
            // with no such attribute reads as empty here.
            EXPECT_EQ(m.state.toStdString(), "") << "not finished";
            for (const QString& translation : m.translations) {
                EXPECT_FALSE(translation.trimmed().isEmpty());
                // For example, a source "%n files in %1" needs "1 n" from every plural form of its
                // translation.
                EXPECT_EQ(placeholders(translation), placeholders(m.source)) << translation.toStdString();
                for (const QString& word : foreign)
                    EXPECT_FALSE(translation.contains(word)) << translation.toStdString();
            }
        }
    }
}

TEST(TranslationCatalogue, TheProgramCarriesEveryTranslation) {
    for (const QString& file : translationFiles()) {
        // The compiled file is looked up under the .ts file's complete base name, so zandle_x.ts
        // becomes :/i18n/zandle_x.qm; a failed load means it is not among the program's resources.
        const QString compiled = ":/i18n/" + QFileInfo(file).completeBaseName() + ".qm";
        QTranslator translator;
        ASSERT_TRUE(translator.load(compiled)) << compiled.toStdString();
        for (const Message& m : readMessages(file)) {
            if (m.translations.size() != 1) continue;  // plural forms are chosen by a number
            // Context and source go in as UTF-8, the encoding QTranslator::translate expects for
            // its char arguments.
            EXPECT_EQ(translator.translate(m.context.toUtf8(), m.source.toUtf8()).toStdString(),
                      m.translations.front().toStdString())
                << m.context.toStdString() << " / " << m.source.toStdString();
        }
    }
}

}  // namespace
}  // namespace zandle
