#pragma once

#include "platform/json/Value.h"

#include <QByteArray>

#include <memory>

namespace orvel::json {

// One parsed JSON text. Values taken from root() are valid while the Document lives.
class Document {
public:
    enum class Scalars { Allowed, Rejected };

    // Parses `text` (UTF-8, checked strictly). Malformed or truncated text, bad UTF-8, or a bare
    // scalar at the top when `scalars` is Rejected, give a DecodeError with code Syntax.
    static Decoded<Document> parse(const QByteArray& text, Scalars scalars = Scalars::Allowed);
    static Decoded<Document> parse(const char* data, std::size_t size, Scalars scalars = Scalars::Allowed);

    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    const Value& root() const { return m_root; }

    struct Parser;

private:
    Document();
    void release();
    std::unique_ptr<Parser> m_parser;
    Value m_root;
};

} // namespace orvel::json
