/*
 * Turns a condition such as POP > 1000 AND NAME LIKE 'A%' into a tree and tells which table
 * records meet it. Tokens splits the text; Parser looks up the fields and converts the constants,
 * so that a faulty condition throws FilterError before a record is read. An Evaluator then walks
 * the tree for each record in three-valued truth, and only True is a match. Blocks of records take
 * shorter ways for a number field against a number and for ASCII patterns. The Evaluator refers to
 * its expression, which must outlive it.
 */
#include "filter_expression.h"

#include "ascii_text.h"
#include "field_values.h"
#include "like_candidates.h"
#include "like_pattern.h"
#include "number_compare.h"

#include "dbf/fault_guard.h"
#include "dbf/field_text.h"
#include "esri/attributes.h"
#include "esri/text_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace quenby {

FilterError::FilterError(const QString& message, int position)
    : std::runtime_error(message.toStdString()), message_(message), position_(position)
{
}

QString FilterError::Describe() const
{
    // position_ counts from 0, while the message counts characters from 1 as a user does.
    return QStringLiteral("%1 at character %2").arg(message_).arg(position_ + 1);
}

namespace {

// Three-valued truth: a comparison with an empty number or date is unknown.
enum class Tri : std::uint8_t { False, True, Unknown };

// Unknown stays Unknown when negated. NOT POP > 5 therefore leaves out a record whose POP is
// blank, just as POP > 5 does.
Tri Not(Tri t) { return t == Tri::Unknown ? t : t == Tri::True ? Tri::False : Tri::True; }
Tri Of(bool b) { return b ? Tri::True : Tri::False; }

enum class Mode { Number, Text, Date, Truth };
enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// Any type letter not listed is compared as text.
Mode ModeOfType(char type)
{
    switch (type) {
    case 'N':
    case 'F': return Mode::Number;
    case 'D': return Mode::Date;
    case 'L': return Mode::Truth;
    default: return Mode::Text;
    }
}

// text holds what the token means rather than how it was written: quotes are gone and doubled
// quotes are single. position is the index of the token's first character and serves the error
// messages.
struct Token {
    enum Kind { Name, QuotedName, Text, Number, Operator, Minus, Open, Close, Comma, End } kind = End;
    QString text;
    int position = 0;
};

bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// Splits the condition from left to right, without regard to grammar or field names. The list ends
// with an End token, so it is never empty and the parser can look at the current token without a
// bounds test.
std::vector<Token> Tokens(const QString& text)
{
    std::vector<Token> tokens;
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token token;
        token.position = i;
        if (c == u'\'' || c == u'"') {
            // Single quotes enclose a text and double quotes a field name, which is how a field
            // with spaces or a keyword for a name can be written.
            token.kind = c == u'\'' ? Token::Text : Token::QuotedName;
            ++i;
            bool closed = false;
            // Runs to a quote that is not followed by another one: 'O''Hara' gives O'Hara. If the
            // text ends first, closed stays false and the error points at the opening quote.
            while (i < n) {
                if (text[i] == c) {
                    if (i + 1 < n && text[i + 1] == c) { // a doubled quote stands for itself
                        token.text += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                token.text += text[i++];
            }
            if (!closed)
                throw FilterError(c == u'\'' ? QStringLiteral("Text not closed with '")
                                             : QStringLiteral("Field name not closed with \""),
                                  token.position);
            // An empty text '' is a valid value; only an empty field name is refused.
            if (token.kind == Token::QuotedName && token.text.isEmpty())
                throw FilterError(QStringLiteral("Empty field name"), token.position);
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && text[i + 1].isDigit())) {
            // The number is taken without a sign, as "-" is a token of its own that ParseOperand
            // joins to it. A number may begin with its point, as in .5, if a digit follows.
            token.kind = Token::Number;
            while (i < n && text[i].isDigit())
                token.text += text[i++];
            if (i < n && text[i] == u'.')
                for (token.text += text[i++]; i < n && text[i].isDigit();)
                    token.text += text[i++];
            if (i < n && (text[i] == u'e' || text[i] == u'E')) {
                // Looks ahead before taking the "e", which belongs to the number only if a digit
                // follows, with or without a sign between. "1e+5" is taken whole; in "1e" the
                // letter stays behind and the test below refuses it.
                int j = i + 1;
                if (j < n && (text[j] == u'+' || text[j] == u'-'))
                    ++j;
                if (j < n && text[j].isDigit()) {
                    while (i < j)
                        token.text += text[i++];
                    while (i < n && text[i].isDigit())
                        token.text += text[i++];
                }
            }
            // Without this test "12abc" would fall apart into the number 12 and the name abc, with
            // a less helpful error later.
            if (i < n && IsNamePart(text[i]))
                throw FilterError(QStringLiteral("Not a number"), token.position);
        } else if (IsNameStart(c)) {
            token.kind = Token::Name;
            while (i < n && IsNamePart(text[i]))
                token.text += text[i++];
        } else if (c == u'(' || c == u')' || c == u',' || c == u'-') {
            token.kind = c == u'(' ? Token::Open : c == u')' ? Token::Close : c == u',' ? Token::Comma : Token::Minus;
            token.text = c;
            ++i;
        } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            token.kind = Token::Operator;
            token.text = c;
            ++i;
            // Joins a second character to form ==, <=, >=, != or <>. A "!" that stays alone has no
            // meaning and is refused.
            if (i < n && (text[i] == u'=' || (c == u'<' && text[i] == u'>'))) {
                token.text += text[i];
                ++i;
            }
            if (token.text == QStringLiteral("!"))
                throw FilterError(QStringLiteral("Unexpected \"!\""), token.position);
        } else {
            throw FilterError(QStringLiteral("Unexpected \"%1\"").arg(c), i);
        }
        tokens.push_back(std::move(token));
    }
    // Its position is one past the last character, so an error about a condition that breaks off
    // points just behind its end.
    Token end;
    end.position = n;
    tokens.push_back(end);
    return tokens;
}

} // namespace

// An operand: a field of the table or a constant.
struct Operand {
    // kind tells which of the members below count. offset and length give a field's place in the
    // record's bytes; they are copied from the column so that evaluation does not need the
    // columns.
    enum Kind { Field, Number, Text, Truth } kind = Number;
    int position = 0;
    // Field
    char type = 'C';
    std::size_t offset = 0, length = 0;
    // Constants (and a field's value once read)
    double number = 0;
    QString text;
    std::uint64_t date = 0;
    bool truth = false;
};

// One step of the condition. And and Or have two children, NotOf has one, and the other kinds have
// none. Compare uses left, right, op and mode; IsNull and TruthOf use only left; Like matches left
// against the pattern in right.text, which is already case-folded when ignoreCase is set.
struct FilterExpression::Node {
    enum Kind { And, Or, NotOf, Compare, Like, IsNull, TruthOf } kind = And;
    std::vector<std::unique_ptr<Node>> children;
    CompareOp op = CompareOp::Equal;
    Mode mode = Mode::Number;
    Operand left, right;
    bool ignoreCase = false;
    // LIKE: the pattern prepared for a field's bytes when it is all ASCII (else none), to match
    // them without decoding them.
    std::optional<LikePattern> asciiPattern;
};

namespace {

using Node = FilterExpression::Node;

// Only an unquoted name can be a keyword, so "AND" in double quotes remains a field name.
bool IsKeyword(const Token& token, const char* word)
{
    return token.kind == Token::Name && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

std::optional<bool> TruthFromText(const QString& text)
{
    const QString upper = text.trimmed().toUpper();
    if (upper == u"T" || upper == u"TRUE" || upper == u"Y" || upper == u"YES")
        return true;
    if (upper == u"F" || upper == u"FALSE" || upper == u"N" || upper == u"NO")
        return false;
    return std::nullopt;
}

// A recursive descent parser with one method per level of binding: OR binds loosest, then AND,
// then NOT, then a single predicate. A = 1 OR B = 2 AND NOT C = 3 becomes Or(A = 1, And(B = 2,
// NotOf(C = 3))). Each method takes the tokens it understands and leaves the next one for its
// caller.
class Parser {
public:
    Parser(const QString& text, const TESRIAttributes& columns) : tokens_(Tokens(text)), columns_(columns) {}

    std::unique_ptr<Node> Parse()
    {
        if (Peek().kind == Token::End)
            throw FilterError(QStringLiteral("Empty condition"), 0);
        auto root = ParseOr();
        // ParseOr stops at the first token it cannot use. Anything left over, such as a second
        // ")", is an error and not silently ignored.
        if (Peek().kind != Token::End)
            throw FilterError(QStringLiteral("Unexpected \"%1\"").arg(Peek().text), Peek().position);
        return root;
    }

private:
    const Token& Peek() const { return tokens_[next_]; }
    // Does not step past the End token, so next_ stays a valid index however often it is called.
    const Token& Take() { return tokens_[next_ < tokens_.size() - 1 ? next_++ : next_]; }

    static std::unique_ptr<Node> Join(Node::Kind kind, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->children.push_back(std::move(a));
        node->children.push_back(std::move(b));
        return node;
    }
    static std::unique_ptr<Node> Negated(std::unique_ptr<Node> a)
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::NotOf;
        node->children.push_back(std::move(a));
        return node;
    }

    std::unique_ptr<Node> ParseOr()
    {
        auto node = ParseAnd();
        while (IsKeyword(Peek(), "OR")) {
            Take();
            node = Join(Node::Or, std::move(node), ParseAnd());
        }
        return node;
    }

    std::unique_ptr<Node> ParseAnd()
    {
        auto node = ParseNot();
        while (IsKeyword(Peek(), "AND")) {
            Take();
            node = Join(Node::And, std::move(node), ParseNot());
        }
        return node;
    }

    std::unique_ptr<Node> ParseNot()
    {
        if (IsKeyword(Peek(), "NOT")) {
            Take();
            // Calls itself so that NOT may be repeated. The operand is a whole predicate: NOT A =
            // 1 negates the comparison, not A.
            return Negated(ParseNot());
        }
        return ParsePredicate();
    }

    std::unique_ptr<Node> ParsePredicate()
    {
        // A parenthesis here encloses a whole condition, not an operand. Its position is kept so
        // that the error can name the "(" left open.
        if (Peek().kind == Token::Open) {
            const int open = Take().position;
            auto inner = ParseOr();
            if (Peek().kind != Token::Close)
                throw FilterError(QStringLiteral("Expected \")\" to close the \"(\" at character %1").arg(open + 1),
                                  Peek().position);
            Take();
            return inner;
        }
        const Operand left = ParseOperand();
        const Token& token = Peek();
        if (token.kind == Token::Operator) {
            const CompareOp op = OperatorOf(Take());
            return Comparison(left, op, ParseOperand());
        }
        // NOT after an operand belongs to the LIKE, ILIKE or IN that must follow. The node is
        // built as if the NOT were absent and wrapped by Negated at the end.
        bool negated = false;
        if (IsKeyword(token, "NOT")) {
            Take();
            negated = true;
            if (!IsKeyword(Peek(), "LIKE") && !IsKeyword(Peek(), "ILIKE") && !IsKeyword(Peek(), "IN"))
                throw FilterError(QStringLiteral("Expected LIKE, ILIKE or IN after NOT"), Peek().position);
        }
        std::unique_ptr<Node> node;
        if (IsKeyword(Peek(), "LIKE") || IsKeyword(Peek(), "ILIKE")) {
            const bool ignoreCase = IsKeyword(Take(), "ILIKE");
            const Token& pattern = Peek();
            if (pattern.kind != Token::Text)
                throw FilterError(QStringLiteral("Expected a pattern in quotes"), pattern.position);
            node = std::make_unique<Node>();
            node->kind = Node::Like;
            node->left = left;
            node->ignoreCase = ignoreCase;
            // For ILIKE the pattern is folded once here, so that Evaluate has only the record's
            // text to fold.
            node->right.kind = Operand::Text;
            node->right.text = ignoreCase ? Take().text.toCaseFolded() : Take().text;
            const QString& text = node->right.text;
            // The byte pattern is prepared only when every character is ASCII. Otherwise
            // asciiPattern stays empty and the records are matched through their decoded text.
            if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
                node->asciiPattern.emplace(text.toLatin1().toStdString(), ignoreCase);
        } else if (IsKeyword(Peek(), "IN")) {
            Take();
            if (Peek().kind != Token::Open)
                throw FilterError(QStringLiteral("Expected \"(\" after IN"), Peek().position);
            Take();
            // IN is rewritten as equalities joined by Or: A IN (1, 2, 3) becomes Or(Or(A = 1, A =
            // 2), A = 3). Each value goes through Comparison on its own, so it is converted to the
            // field's type and an error points at that value. An empty list fails because
            // ParseOperand finds ")" where a value is needed.
            node = Comparison(left, CompareOp::Equal, ParseOperand());
            while (Peek().kind == Token::Comma) {
                Take();
                node = Join(Node::Or, std::move(node), Comparison(left, CompareOp::Equal, ParseOperand()));
            }
            if (Peek().kind != Token::Close)
                throw FilterError(QStringLiteral("Expected \",\" or \")\""), Peek().position);
            Take();
        } else if (IsKeyword(Peek(), "IS")) {
            Take();
            const bool isNot = IsKeyword(Peek(), "NOT");
            if (isNot)
                Take();
            if (!IsKeyword(Peek(), "NULL"))
                throw FilterError(QStringLiteral("Expected NULL"), Peek().position);
            Take();
            // A constant is never null, so only a field is accepted here.
            if (left.kind != Operand::Field)
                throw FilterError(QStringLiteral("IS NULL needs a field"), left.position);
            node = std::make_unique<Node>();
            node->kind = Node::IsNull;
            node->left = left;
            if (isNot)
                node = Negated(std::move(node));
        } else if (left.kind == Operand::Field && left.type == 'L') {
            node = std::make_unique<Node>(); // a logical field alone: is it true?
            node->kind = Node::TruthOf;
            node->left = left;
        } else {
            throw FilterError(QStringLiteral("Expected a comparison"), Peek().position);
        }
        return negated ? Negated(std::move(node)) : std::move(node);
    }

    static CompareOp OperatorOf(const Token& token)
    {
        const QString& op = token.text;
        if (op == u"=" || op == u"==")
            return CompareOp::Equal;
        if (op == u"<>" || op == u"!=")
            return CompareOp::NotEqual;
        if (op == u"<")
            return CompareOp::Less;
        if (op == u"<=")
            return CompareOp::LessEqual;
        if (op == u">")
            return CompareOp::Greater;
        if (op == u">=")
            return CompareOp::GreaterEqual;
        throw FilterError(QStringLiteral("Unknown operator \"%1\"").arg(op), token.position);
    }

    Operand ParseOperand()
    {
        const Token& token = Peek();
        Operand operand;
        operand.position = token.position;
        switch (token.kind) {
        case Token::Minus:
        case Token::Number: {
            const bool negative = token.kind == Token::Minus;
            if (negative) {
                Take();
                if (Peek().kind != Token::Number)
                    throw FilterError(QStringLiteral("Expected a number after \"-\""), Peek().position);
            }
            bool ok = false;
            operand.number = Take().text.toDouble(&ok);
            if (!ok || !std::isfinite(operand.number))
                throw FilterError(QStringLiteral("Not a number"), operand.position);
            if (negative)
                operand.number = -operand.number;
            // Adding 0.0 turns the -0 that "-0" gives into plain 0, as FieldNumber does for the
            // records' values.
            operand.number += 0.0;
            operand.kind = Operand::Number;
            return operand;
        }
        case Token::Text:
            operand.kind = Operand::Text;
            operand.text = Take().text;
            return operand;
        case Token::Name:
            if (IsKeyword(token, "TRUE") || IsKeyword(token, "FALSE")) {
                operand.kind = Operand::Truth;
                operand.truth = IsKeyword(Take(), "TRUE");
                return operand;
            }
            // A bare keyword where an operand belongs is almost surely a mistake in the condition,
            // and gets a clearer message than "Unknown field". A field with such a name has to be
            // written in double quotes.
            for (const char* keyword : {"AND", "OR", "NOT", "LIKE", "ILIKE", "IN", "IS", "NULL"})
                if (IsKeyword(token, keyword))
                    throw FilterError(QStringLiteral("Expected a field or a value before %1").arg(token.text.toUpper()),
                                      token.position);
            [[fallthrough]];
        case Token::QuotedName:
            return FieldOperand(Take());
        case Token::End:
            throw FilterError(QStringLiteral("Expected a field or a value at the end"), token.position);
        default:
            throw FilterError(QStringLiteral("Expected a field or a value"), token.position);
        }
    }

    Operand FieldOperand(const Token& token)
    {
        const TESRIAttribute* found = nullptr;
        // The first pass wants the exact spelling, the second ignores case. With the fields Name
        // and NAME each can thus be reached by its own spelling, while name finds whichever comes
        // first in the table.
        for (const bool exact : {true, false}) {
            for (int i = 0; i < columns_.Count() && found == nullptr; ++i) {
                const TESRIAttribute* column = columns_.GetAttribute(i);
                if (QString::fromLatin1(column->Name).compare(token.text, exact ? Qt::CaseSensitive
                                                                                : Qt::CaseInsensitive) == 0)
                    found = column;
            }
            if (found != nullptr)
                break;
        }
        if (found == nullptr)
            throw FilterError(QStringLiteral("Unknown field \"%1\"").arg(token.text), token.position);
        Operand operand;
        operand.kind = Operand::Field;
        operand.position = token.position;
        operand.type = found->FieldType;
        operand.offset = found->Field().Offset;
        operand.length = found->Field().Length;
        return operand;
    }

    // A constant turned into what mode compares; throws where it cannot be.
    static void Convert(Operand& constant, Mode mode)
    {
        if (constant.kind == Operand::Field)
            return;
        // Fills the member that mode reads, once, so that evaluation need not convert constants
        // for each record. A field is left alone, as its value is read from each record.
        switch (mode) {
        case Mode::Number:
            if (constant.kind == Operand::Text) {
                // Text goes through the same reader as the records' fields, so '12' against a
                // number field works and both sides follow one number format. toLatin1 cannot
                // represent every character, but what it substitutes is no digit and is refused.
                const QByteArray bytes = constant.text.toLatin1();
                const auto number = FieldNumber(std::string_view(bytes.constData(), bytes.size()));
                if (!number)
                    throw FilterError(QStringLiteral("Not a number: '%1'").arg(constant.text), constant.position);
                constant.number = *number;
            } else if (constant.kind == Operand::Truth) {
                throw FilterError(QStringLiteral("Not a number"), constant.position);
            }
            break;
        case Mode::Date: {
            // Only a quoted text can be a date: with a date field, '20240315' is accepted and the
            // bare number 20240315 is refused.
            const QByteArray bytes = constant.kind == Operand::Text ? constant.text.toLatin1() : QByteArray();
            const auto date = constant.kind == Operand::Text
                                  ? DateFromText(std::string_view(bytes.constData(), bytes.size()))
                                  : std::nullopt;
            if (!date)
                throw FilterError(QStringLiteral("Not a date (YYYY-MM-DD)"), constant.position);
            constant.date = *date;
            break;
        }
        case Mode::Truth:
            if (constant.kind == Operand::Text) {
                const auto truth = TruthFromText(constant.text);
                if (!truth)
                    throw FilterError(QStringLiteral("Not TRUE or FALSE: '%1'").arg(constant.text), constant.position);
                constant.truth = *truth;
            } else if (constant.kind == Operand::Number) {
                // Of the numbers only 0 and 1 stand for a truth value, FALSE and TRUE.
                if (constant.number != 0 && constant.number != 1)
                    throw FilterError(QStringLiteral("Not TRUE or FALSE"), constant.position);
                constant.truth = constant.number == 1;
            }
            break;
        case Mode::Text:
            // Only a truth constant needs a text made for it: a text constant has one, and ModeOf
            // compares a number with a text field as numbers.
            if (constant.kind == Operand::Truth)
                constant.text = constant.truth ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            break;
        }
    }

    // Decides how two operands are compared. Two fields of different types are compared as texts,
    // and a field with a constant by the field's type. The exception is a text field with a
    // number, compared as numbers: for a CODE of "10", CODE > 9 is true, whereas CODE > '9'
    // compares texts, where "10" comes before "9". Two constants must be of the same kind.
    static Mode ModeOf(const Operand& a, const Operand& b)
    {
        const auto modeOf = [](const Operand& o) {
            switch (o.kind) {
            case Operand::Field: return ModeOfType(o.type);
            case Operand::Number: return Mode::Number;
            case Operand::Truth: return Mode::Truth;
            case Operand::Text: return Mode::Text;
            }
            return Mode::Text;
        };
        const Mode ma = modeOf(a), mb = modeOf(b);
        if (a.kind == Operand::Field && b.kind == Operand::Field)
            return ma == mb ? ma : Mode::Text;
        if (a.kind == Operand::Field)
            return ma == Mode::Text && mb == Mode::Number ? Mode::Number : ma;
        if (b.kind == Operand::Field)
            return mb == Mode::Text && ma == Mode::Number ? Mode::Number : mb;
        if (ma != mb)
            throw FilterError(QStringLiteral("Cannot compare a text with a number"), b.position);
        return ma;
    }

    static std::unique_ptr<Node> Comparison(Operand left, CompareOp op, Operand right)
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Compare;
        node->op = op;
        // The mode has to be known before Convert, which turns both sides into what that mode
        // compares.
        node->mode = ModeOf(left, right);
        Convert(left, node->mode);
        Convert(right, node->mode);
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    const TESRIAttributes& columns_;
};

template <class T>
Tri Compared(const T& a, const T& b, CompareOp op)
{
    // Built from == and < alone, so the same code serves numbers, dates, truth values and texts.
    switch (op) {
    case CompareOp::Equal: return Of(a == b);
    case CompareOp::NotEqual: return Of(!(a == b));
    case CompareOp::Less: return Of(a < b);
    case CompareOp::LessEqual: return Of(a < b || a == b);
    case CompareOp::Greater: return Of(b < a);
    case CompareOp::GreaterEqual: return Of(b < a || a == b);
    }
    return Tri::Unknown;
}

// SQL's LIKE: % any run of characters, _ one character.
bool Like(QStringView text, QStringView pattern)
{
    // Walks both strings at once and remembers the last % and the place in the text where its run
    // ends. On a mismatch that run grows by one character and matching resumes behind the %. For
    // "banana" and "%na" the first "na" is matched but text is left over, so the run grows until
    // it covers "bana" and the last "na" ends both strings.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == u'_' || (pattern[p] != u'%' && pattern[p] == text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The text is used up; any % still left stands for an empty run. An empty pattern therefore
    // matches only an empty text.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

} // namespace

FilterExpression::FilterExpression(const QString& text, const TESRIAttributes& columns)
    : root_(Parser(text, columns).Parse())
{
}

FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

// What one Evaluator needs to read records. Its buffers are reused from call to call to save
// allocations, so one Evaluator must not match blocks in two threads at once.
struct FilterExpression::Evaluator::Impl {
    const FilterExpression& expression;
    TextDecoder decoder;
    bool asciiAsAscii;
    // For records read from a file's mapped bytes: those a pattern may match, and their copies.
    std::vector<std::uint32_t> candidates;
    std::vector<char> copies;

    Impl(const FilterExpression& e, TextDecoder d)
        : expression(e), decoder(std::move(d)), asciiAsAscii(DecodesAsciiAsAscii(decoder))
    {
    }

    static std::string_view Field(std::string_view record, const Operand& o)
    {
        // A field that starts behind the end of the record reads as empty, and substr clips one
        // that runs over it. An empty field then counts as blank.
        return o.offset < record.size() ? record.substr(o.offset, o.length) : std::string_view();
    }

    QString TextOf(std::string_view record, const Operand& o)
    {
        if (o.kind != Operand::Field)
            return o.text;
        // A character field needs only trimming before it is decoded; the other types go through
        // FieldText, which gives their displayed form.
        if (o.type == 'C')
            return decoder.Decode(TrimmedFieldText(Field(record, o), 'C'));
        return decoder.Decode(FieldText(record, o.offset, o.length, o.type));
    }

    std::optional<double> NumberOf(std::string_view record, const Operand& o)
    {
        return o.kind == Operand::Field ? FieldNumber(Field(record, o)) : std::optional<double>(o.number);
    }

    std::optional<std::uint64_t> DateOf(std::string_view record, const Operand& o)
    {
        return o.kind == Operand::Field ? FieldDate(Field(record, o)) : std::optional<std::uint64_t>(o.date);
    }

    std::optional<bool> TruthOf(std::string_view record, const Operand& o)
    {
        if (o.kind != Operand::Field)
            return o.truth;
        const Truth truth = FieldTruth(Field(record, o));
        return truth == Truth::Unknown ? std::nullopt : std::optional<bool>(truth == Truth::True);
    }

    template <class Get>
    static Tri Both(const Get& get, const Operand& a, const Operand& b, CompareOp op)
    {
        // A side without a value makes the result Unknown whatever the operator. POP <> 5 thus
        // does not match a record whose POP is blank.
        const auto x = get(a);
        if (!x)
            return Tri::Unknown;
        const auto y = get(b);
        if (!y)
            return Tri::Unknown;
        return Compared(*x, *y, op);
    }

    Tri Evaluate(const Node& node, std::string_view record)
    {
        switch (node.kind) {
        case Node::And: {
            const Tri a = Evaluate(*node.children[0], record);
            // False decides an And even if the other side is Unknown, so the right side is
            // evaluated only when needed. True with Unknown gives Unknown.
            if (a == Tri::False)
                return a;
            const Tri b = Evaluate(*node.children[1], record);
            return b == Tri::False ? b : a == Tri::True && b == Tri::True ? Tri::True : Tri::Unknown;
        }
        case Node::Or: {
            const Tri a = Evaluate(*node.children[0], record);
            // The mirror of And: one True is enough even beside an Unknown, while False with
            // Unknown gives Unknown.
            if (a == Tri::True)
                return a;
            const Tri b = Evaluate(*node.children[1], record);
            return b == Tri::True ? b : a == Tri::False && b == Tri::False ? Tri::False : Tri::Unknown;
        }
        case Node::NotOf: return Not(Evaluate(*node.children[0], record));
        // The answer is True or False, never Unknown, so IS NULL and IS NOT NULL together cover
        // all records.
        case Node::IsNull: return Of(FieldIsEmpty(Field(record, node.left), node.left.type));
        case Node::TruthOf: {
            const auto truth = TruthOf(record, node.left);
            return truth ? Of(*truth) : Tri::Unknown;
        }
        case Node::Like: {
            // A text field of ASCII bytes matched straight against an ASCII pattern: what the
            // decoded text would give, without decoding it.
            if (node.asciiPattern && asciiAsAscii && node.left.kind == Operand::Field && node.left.type == 'C') {
                const std::string_view bytes = TrimmedFieldText(Field(record, node.left), 'C');
                if (AllAscii(bytes))
                    return Of(node.asciiPattern->Matches(bytes));
            }
            const QString text = TextOf(record, node.left);
            // A blank field is matched as an empty text and does not give Unknown, so NAME NOT
            // LIKE 'A%' includes the records without a name. right.text was folded by the parser.
            return Of(Like(node.ignoreCase ? text.toCaseFolded() : text, node.right.text));
        }
        case Node::Compare:
            // A field against a number, the most common condition, without the general path's
            // steps per operand.
            if (node.mode == Mode::Number && node.left.kind == Operand::Field && node.right.kind == Operand::Number) {
                const std::optional<double> value = FieldNumber(Field(record, node.left));
                return value ? Compared(*value, node.right.number, node.op) : Tri::Unknown;
            }
            switch (node.mode) {
            case Mode::Number:
                return Both([&](const Operand& o) { return NumberOf(record, o); }, node.left, node.right, node.op);
            case Mode::Date:
                return Both([&](const Operand& o) { return DateOf(record, o); }, node.left, node.right, node.op);
            case Mode::Truth:
                return Both([&](const Operand& o) { return TruthOf(record, o); }, node.left, node.right, node.op);
            // Texts always have a value: a blank field is an empty text, and NAME = '' finds it.
            // The comparison is QString's own, which heeds case and goes by code units, not by a
            // language's sorting rules.
            case Mode::Text: {
                const QString a = TextOf(record, node.left);
                const QString b = TextOf(record, node.right);
                return Compared(a, b, node.op);
            }
            }
        }
        return Tri::Unknown;
    }

    // LIKE on a text field where the pattern is ASCII and ASCII bytes decode as ASCII: the
    // field's length clipped to the record.
    bool LikeOnAsciiField(const Node& node, std::string_view record, std::size_t length)
    {
        // Reads at the field's offset without a bounds test, so the caller must have checked
        // IsAsciiLike and clipped length. A field with other than ASCII bytes goes through
        // Evaluate and its decoded text.
        const std::string_view bytes =
            TrimmedFieldText(std::string_view(record.data() + node.left.offset, length), 'C');
        return AllAscii(bytes) ? node.asciiPattern->Matches(bytes) : Evaluate(node, record) == Tri::True;
    }
};

FilterExpression::Evaluator::Evaluator(const FilterExpression& expression, const std::string& encodingName)
    : impl_(std::make_unique<Impl>(expression, TextDecoder(encodingName)))
{
}

FilterExpression::Evaluator::~Evaluator() = default;

// record is one whole record, because the field offsets count from its first byte. Unknown is no
// match, just like False.
bool FilterExpression::Evaluator::Matches(std::string_view record)
{
    return impl_->Evaluate(impl_->expression.Root(), record) == Tri::True;
}

namespace {

// The most common filter: a number field against a number.
bool IsFieldAgainstNumber(const Node& root, std::size_t recordLength)
{
    // The test of the offset protects the caller, which subtracts it from recordLength; these are
    // unsigned and would wrap around for a field beyond the record.
    return root.kind == Node::Compare && root.mode == Mode::Number && root.left.kind == Operand::Field &&
           root.right.kind == Operand::Number && root.left.offset < recordLength;
}

// One number field of count records against a number, in one loop over the field without a
// step through the tree.
void MatchFieldAgainstNumber(const Node& root, const char* records, std::size_t recordLength, std::size_t count,
                             std::uint8_t* out)
{
    const std::size_t offset = root.left.offset;
    // Clips a field that runs over the end of the record: at offset 30 with length 10 in records
    // of 35 bytes, 5 bytes are read.
    const std::size_t length = std::min(root.left.length, recordLength - offset);
    const auto comparison = [&] {
        switch (root.op) {
        case CompareOp::Equal: return NumberComparison::Equal;
        case CompareOp::NotEqual: return NumberComparison::NotEqual;
        case CompareOp::Less: return NumberComparison::Less;
        case CompareOp::LessEqual: return NumberComparison::LessEqual;
        case CompareOp::Greater: return NumberComparison::Greater;
        case CompareOp::GreaterEqual: return NumberComparison::GreaterEqual;
        }
        return NumberComparison::Equal;
    }();
    CompareNumberField(records, recordLength, count, offset, length, comparison, root.right.number, out);
}

} // namespace

bool FilterExpression::Evaluator::IsAsciiLike(const Node& root, std::size_t recordLength) const
{
    // True when the root alone is a LIKE that can be matched on raw bytes. asciiAsAscii matters
    // because in an encoding that gives ASCII bytes another meaning the bytes would not be the
    // text.
    return root.kind == Node::Like && root.asciiPattern && impl_->asciiAsAscii && root.left.kind == Operand::Field &&
           root.left.type == 'C' && root.left.offset < recordLength;
}

void FilterExpression::Evaluator::MatchRecords(const char* records, std::size_t recordLength, std::size_t count,
                                               std::uint8_t* out)
{
    // The records lie back to back, and out receives one byte for each, 1 for a match and 0
    // otherwise. The shortcuts look only at the root, so a condition joined by AND or OR takes the
    // general loop at the end; they have to give the same answers as that loop.
    const Node& root = impl_->expression.Root();
    if (IsFieldAgainstNumber(root, recordLength)) {
        MatchFieldAgainstNumber(root, records, recordLength, count, out);
        return;
    }
    if (IsAsciiLike(root, recordLength)) {
        // A text field against a pattern: ASCII texts matched in one loop, any other through
        // its decoded text; where the pattern holds a byte other than _, only the records one
        // pass over the bytes keeps.
        const std::size_t length = std::min(root.left.length, recordLength - root.left.offset);
        const auto record = [&](std::size_t i) { return std::string_view(records + i * recordLength, recordLength); };
        if (const auto probe = root.asciiPattern->ProbeBytes()) {
            std::vector<std::uint32_t>& candidates = impl_->candidates;
            // Room for every record, since the pass may keep them all.
            candidates.resize(count);
            const std::size_t kept =
                LikeCandidates(records, recordLength, count, root.left.offset, length, *probe, candidates.data());
            // Only the kept records are written afterwards, so the others must already read as no
            // match. A kept record may still fail: the pass only rules out records, and the full
            // pattern decides.
            std::fill(out, out + count, std::uint8_t{0});
            for (std::size_t k = 0; k < kept; ++k)
                out[candidates[k]] = impl_->LikeOnAsciiField(root, record(candidates[k]), length);
            return;
        }
        for (std::size_t i = 0; i < count; ++i)
            out[i] = impl_->LikeOnAsciiField(root, record(i), length);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = impl_->Evaluate(root, std::string_view(records + i * recordLength, recordLength)) == Tri::True;
}

bool FilterExpression::Evaluator::MatchMappedRecords(const char* records, std::size_t recordLength, std::size_t count,
                                                     std::uint8_t* out)
{
    // Mapped bytes can fault when they are touched, for instance if the file has been cut short
    // since it was mapped, so they are read only inside TouchGuarded. A false result means the
    // bytes could not be read and out must not be used.
    const Node& root = impl_->expression.Root();
    const std::size_t bytes = count * recordLength;
    if (IsFieldAgainstNumber(root, recordLength))
        return TouchGuarded(records, bytes, [&] { MatchFieldAgainstNumber(root, records, recordLength, count, out); });

    std::vector<std::uint32_t>& candidates = impl_->candidates;
    std::vector<char>& copies = impl_->copies;
    copies.resize(bytes); // room for them all, so that nothing grows under the guard
    const auto probe = IsAsciiLike(root, recordLength) ? root.asciiPattern->ProbeBytes() : std::nullopt;
    if (probe) {
        // One pass over the bytes finds the few records the pattern may match; only those are
        // copied out and matched as they would be otherwise.
        candidates.resize(count);
        const std::size_t offset = root.left.offset;
        const std::size_t length = std::min(root.left.length, recordLength - offset);
        std::size_t kept = 0;
        // Only the scan and the copying run under the guard. The matching, which may decode texts
        // and allocate memory, follows outside on the copies.
        const bool read = TouchGuarded(records, bytes, [&] {
            kept = LikeCandidates(records, recordLength, count, offset, length, *probe, candidates.data());
            // The kept records are packed at the front of copies: with candidates 5 and 9 and
            // records of 100 bytes, they land at bytes 0 and 100. The loop after the guard uses k
            // to find the copy and candidates[k] to place the answer in out.
            for (std::size_t k = 0; k < kept; ++k)
                std::memcpy(copies.data() + k * recordLength, records + candidates[k] * recordLength, recordLength);
        });
        if (!read)
            return false;
        std::fill(out, out + count, std::uint8_t{0});
        for (std::size_t k = 0; k < kept; ++k)
            out[candidates[k]] =
                impl_->LikeOnAsciiField(root, std::string_view(copies.data() + k * recordLength, recordLength), length);
        return true;
    }
    // Any other condition on a copy, taken from the mapping rather than read from the file.
    if (!TouchGuarded(records, bytes, [&] { std::memcpy(copies.data(), records, bytes); }))
        return false;
    // MatchRecords may reuse candidates but does not touch copies, so the bytes it is reading stay
    // in place.
    MatchRecords(copies.data(), recordLength, count, out);
    return true;
}

} // namespace quenby
