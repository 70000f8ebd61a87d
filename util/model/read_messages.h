/*
 * read_messages.h --
 *
 *	The messages of one model read, kept until the read is decided and
 *	then written in the order they arose.  A read that is done over by
 *	another path drops what the first attempt said.  Internal; C++.
 */

#ifndef RUVEX_READ_MESSAGES_H
#define RUVEX_READ_MESSAGES_H

#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <utility>
#include <vector>

namespace kexobj {

class Messages {
public:
    void add(FILE *stream, const char *format, ...) __attribute__((format(printf, 3, 4)))
    {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        int length = vsnprintf(nullptr, 0, format, args);
        va_end(args);
        std::string text(length > 0 ? size_t(length) : 0, '\0');
        if (length > 0) {
            vsnprintf(&text[0], text.size() + 1, format, again);
        }
        va_end(again);
        entries.emplace_back(stream, std::move(text));
    }

    void clear() { entries.clear(); }

    void write() const
    {
        for (const auto &e : entries) {
            fputs(e.second.c_str(), e.first);
        }
    }

private:
    std::vector<std::pair<FILE *, std::string>> entries;
};

}  // namespace kexobj

#endif /* RUVEX_READ_MESSAGES_H */
