#include "platform/json/Document.h"

#include "platform/json/ValueAccess.h"

#include <cstring>
#include <vector>

namespace orvel::json {

struct Document::Parser {
    simdjson::dom::parser parser;
    // The text with the zeroed padding the parser reads past its end, kept between documents so
    // that a large answer does not cost a fresh allocation (and its page faults) on every parse.
    std::vector<char> padded;
};

namespace {

// A fresh parser allocates and touches buffers the size of the text, which costs many times the
// parse itself; each thread keeps a few parsers to reuse. A document holds its parser while it
// lives and hands it back when it ends.
struct ParserCache {
    std::vector<std::unique_ptr<Document::Parser>> idle;
};

ParserCache& parserCache() {
    thread_local ParserCache cache;
    return cache;
}

} // namespace

Document::Document() {
    auto& idle = parserCache().idle;
    if (idle.empty()) {
        m_parser = std::make_unique<Parser>();
    } else {
        m_parser = std::move(idle.back());
        idle.pop_back();
    }
}

Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&& other) noexcept {
    if (this != &other) {
        release();
        m_parser = std::move(other.m_parser);
        m_root = other.m_root;
    }
    return *this;
}

Document::~Document() {
    release();
}

void Document::release() {
    if (!m_parser)
        return;
    auto& idle = parserCache().idle;
    // Keep a handful, and none that grew for a very large text.
    constexpr std::size_t kMaxIdle = 4;
    constexpr std::size_t kMaxKeptCapacity = 64u << 20;
    if (idle.size() < kMaxIdle && m_parser->parser.capacity() <= kMaxKeptCapacity &&
        m_parser->padded.capacity() <= kMaxKeptCapacity)
        idle.push_back(std::move(m_parser));
    m_parser.reset();
}

Decoded<Document> Document::parse(const QByteArray& text, Scalars scalars) {
    return parse(text.constData(), static_cast<std::size_t>(text.size()), scalars);
}

Decoded<Document> Document::parse(const char* data, std::size_t size, Scalars scalars) {
    Document document;
    simdjson::dom::element root;
    auto& padded = document.m_parser->padded;
    padded.resize(size + simdjson::SIMDJSON_PADDING);
    if (size)
        std::memcpy(padded.data(), data, size);
    std::memset(padded.data() + size, 0, simdjson::SIMDJSON_PADDING);
    const auto code =
        document.m_parser->parser.parse(padded.data(), size, /*realloc_if_needed=*/false).get(root);
    if (code != simdjson::SUCCESS)
        return Decoded<Document>::failure(DecodeError{
            DecodeError::Code::Syntax, QString(),
            QStringLiteral("malformed JSON: %1").arg(QLatin1String(simdjson::error_message(code)))});
    detail::storeElement(document.m_root.m_element, root);
    if (scalars == Scalars::Rejected && !document.m_root.isObject() && !document.m_root.isArray())
        return Decoded<Document>::failure(
            DecodeError{DecodeError::Code::Syntax, QString(),
                        QStringLiteral("expected an object or an array, found %1")
                            .arg(QLatin1String(kindName(document.m_root.kind())))});
    return Decoded<Document>::success(std::move(document));
}

} // namespace orvel::json
