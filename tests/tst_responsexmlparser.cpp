/*
 * Checks ResponseXMLParser, which turns an XML answer into a hash from element name to trimmed
 * text. The table tests feed raw bytes to the static resultOf and compare the whole hash, so any
 * extra key fails the row. A second table checks that input which does not parse gives nullopt
 * from resultOf and false from parse on a fresh parser. The last test calls the parser's callbacks
 * by hand, foundCharacters and then didEndElement, to show how text gathers until an element ends
 * and which element gets it.
 */
#include "Processing/ResponseXMLParser.h"

#include <QtTest>

using Values = QHash<QString, QString>;

// QtTest runs each private slot as a test, and each _data slot builds a table whose rows run the
// slot of the same name once each.
class TestResponseXMLParser : public QObject {
    Q_OBJECT

private slots:
    void readsAnswers_data();
    void readsAnswers();
    void refusesWhatDoesNotParse_data();
    void refusesWhatDoesNotParse();
    void callbacksGatherText();
};

// Each row pairs the bytes of an answer with the exact hash resultOf must give. QCOMPARE on a
// QHash checks both keys and values, so a dropped element must leave no key at all.
void TestResponseXMLParser::readsAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<Values>("values");

    // The compact and pretty-printed rows share this hash, which shows that the prolog,
    // indentation and line breaks between elements change nothing.
    const Values ready{{"status", "OK"},
                       {"request_id", "abc"},
                       {"result_url", "http://h/r.jpg"},
                       {"thumb1_url", "http://h/t.jpg"}};
    QTest::newRow("compact")
        << QByteArray("<image_process_response><status>OK</status><request_id>abc</request_id>"
                      "<result_url>http://h/r.jpg</result_url><thumb1_url>http://h/t.jpg"
                      "</thumb1_url></image_process_response>")
        << ready;
    // Here the newline and indentation inside status, the spaces around result_url, the tab, the
    // \r\n and the newline before </thumb1_url> are all trimmed off.
    QTest::newRow("pretty-printed")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<image_process_response>\n"
                      "    <status>\n      OK\n    </status>\n    <request_id>abc</request_id>\n"
                      "\t<result_url> http://h/r.jpg </result_url>\r\n"
                      "    <thumb1_url>http://h/t.jpg\n</thumb1_url>\n"
                      "</image_process_response>\n")
        << ready;
    // Trimming applies to every recorded element: " 600 " becomes "600", and the padded
    // description loses its spaces at both ends.
    QTest::newRow("error with code and description")
        << QByteArray("<image_process_response><status>Error</status><err_code> 600 </err_code>"
                      "<description>  could not render  </description>"
                      "</image_process_response>")
        << Values{{"status", "Error"}, {"err_code", "600"}, {"description", "could not render"}};
    // Empty or absent, a description or code is not recorded at all; white space alone is
    // recorded, trimmed to nothing.
    QTest::newRow("empty description and code")
        << QByteArray("<image_process_response><status>Error</status><err_code></err_code>"
                      "<description/></image_process_response>")
        << Values{{"status", "Error"}};
    // The description is kept as an empty string here, unlike the empty element in the row above,
    // because the parser saw text and only then trimmed it away.
    QTest::newRow("white space description")
        << QByteArray("<image_process_response><status>Error</status><description>  "
                      "</description></image_process_response>")
        << Values{{"status", "Error"}, {"description", ""}};
    // Unlike err_code and description, status and thumb1_url get a key even when they hold no text
    // at all.
    QTest::newRow("always-recorded elements without text")
        << QByteArray("<image_process_response><status/><thumb1_url></thumb1_url>"
                      "</image_process_response>")
        << Values{{"status", ""}, {"thumb1_url", ""}};
    // Text between a closing tag and the next opening one joins the next element.
    QTest::newRow("stray text joins the next element")
        << QByteArray("<image_process_response><status>OK</status>req-<request_id>7"
                      "</request_id></image_process_response>")
        << Values{{"status", "OK"}, {"request_id", "req-7"}};
    // Unknown elements and their text leave no key. Their text also does not carry over into the
    // following element, as the plain "InProgress" shows.
    QTest::newRow("other elements are dropped")
        << QByteArray("<image_process_response><extra>x</extra><status>InProgress</status>"
                      "<meta><inner>y</inner></meta></image_process_response>")
        << Values{{"status", "InProgress"}};
    // A known element is read at any depth, not only as a direct child of the root.
    QTest::newRow("nested where they stand")
        << QByteArray("<image_process_response><wrap><request_id>9</request_id></wrap>"
                      "</image_process_response>")
        << Values{{"request_id", "9"}};
    // With duplicates, the later value overwrites the earlier one under the same key.
    QTest::newRow("a later element replaces an earlier one")
        << QByteArray("<image_process_response><status>InProgress</status><status>OK</status>"
                      "</image_process_response>")
        << Values{{"status", "OK"}};
    // Entities are decoded before the text is stored, so &amp; arrives as a bare &.
    QTest::newRow("escaped text")
        << QByteArray("<image_process_response><result_url>http://h/r.jpg?a=1&amp;b=2"
                      "</result_url></image_process_response>")
        << Values{{"result_url", "http://h/r.jpg?a=1&b=2"}};
    // CDATA sections hold no text for this reader: a thumbnail link inside one is no link, so
    // the answer does not count as a ready result.
    QTest::newRow("CDATA is dropped")
        << QByteArray("<image_process_response><status>OK</status><thumb1_url><![CDATA[x]]>"
                      "</thumb1_url><description><![CDATA[<bad> & worse]]></description>"
                      "</image_process_response>")
        << Values{{"status", "OK"}, {"thumb1_url", ""}};
    QTest::newRow("CDATA beside text")
        << QByteArray("<image_process_response><result_url>http://h/<![CDATA[x/]]>r.jpg"
                      "</result_url></image_process_response>")
        << Values{{"result_url", "http://h/r.jpg"}};
    // The root's name is not checked, and the known elements inside any root are read.
    QTest::newRow("another root") << QByteArray("<other><status>OK</status></other>")
                                  << Values{{"status", "OK"}};
    // UTF-8 bytes come out as the matching QString characters, not as Latin-1.
    QTest::newRow("beyond ASCII")
        << QByteArray("<image_process_response><description>Bild zu groß</description>"
                      "</image_process_response>")
        << Values{{"description", QString::fromUtf8("Bild zu groß")}};
}

// QVERIFY comes first so that the optional is dereferenced only after it is known to hold a value.
void TestResponseXMLParser::readsAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(Values, values);
    const std::optional<Values> read = ResponseXMLParser::resultOf(answer);
    QVERIFY(read);
    QCOMPARE(*read, values);
}

// Every row here must fail to parse. None of them gives a partial hash.
void TestResponseXMLParser::refusesWhatDoesNotParse_data() {
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("Internal Server Error");
    // The <br> is never closed, so the page is not well-formed XML even though it looks like
    // markup.
    QTest::newRow("HTML page") << QByteArray("<html><body><p>Bad gateway<br></body></html>");
    // The answer ends inside request_id. Elements that were already complete do not rescue it.
    QTest::newRow("cut short") << QByteArray(
        "<image_process_response><status>OK</status><request_id>ab");
    // XML allows a single root element, so a second one fails the whole parse.
    QTest::newRow("two roots") << QByteArray("<a/><b/>");
    // &nbsp; is not one of XML's predefined entities, and there is no DTD here to define it.
    QTest::newRow("unknown entity")
        << QByteArray("<image_process_response><status>&nbsp;OK</status>"
                      "</image_process_response>");
    // A prolog alone has no root element, so it counts as failed input.
    QTest::newRow("prolog only") << QByteArray("<?xml version=\"1.0\"?>\n");
}

// Both entry points are checked: the static resultOf and parse on a fresh parser object.
void TestResponseXMLParser::refusesWhatDoesNotParse() {
    QFETCH(QByteArray, answer);
    QCOMPARE(ResponseXMLParser::resultOf(answer), std::nullopt);
    ResponseXMLParser parser;
    QVERIFY(!parser.parse(answer));
}

// No XML is involved here. The callbacks are called directly in the order a reader would call
// them.
void TestResponseXMLParser::callbacksGatherText() {
    ResponseXMLParser parser;
    // A new parser starts with an empty result.
    QVERIFY(parser.result().isEmpty());
    parser.foundCharacters(u" in");
    parser.foundCharacters(u"Progress\n");
    // The two pieces " in" and "Progress\n" join, then are trimmed, giving "inProgress".
    parser.didEndElement("status");
    // The root's end keeps the text gathered so far for the next element.
    parser.foundCharacters(u"12");
    parser.didEndElement("image_process_response");
    parser.foundCharacters(u"3");
    // The "12" kept past the root's end joins "3", giving "123".
    parser.didEndElement("request_id");
    // No text has gathered since request_id ended, so err_code gets no key, as with an empty
    // err_code in the answers above.
    parser.didEndElement("err_code");
    QCOMPARE(parser.result(), (Values{{"status", "inProgress"}, {"request_id", "123"}}));
}

QTEST_GUILESS_MAIN(TestResponseXMLParser)
#include "tst_responsexmlparser.moc"
