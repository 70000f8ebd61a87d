/*
 * new_message.h --
 *
 *	A message formatted into a block of its own, for the functions that
 *	hand their failure to the caller as text.  Internal; C++.
 */

#ifndef RUVEX_NEW_MESSAGE_H
#define RUVEX_NEW_MESSAGE_H

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

namespace kexobj {

/* The formatted text, malloc'd (free() it), or null when memory runs out. */
inline char *newMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));
inline char *newMessage(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    char *text = static_cast<char *>(malloc(length > 0 ? size_t(length) + 1 : 1));
    if (text != nullptr) {
        vsnprintf(text, length > 0 ? size_t(length) + 1 : 1, format, again);
    }
    va_end(again);
    return text;
}

}  // namespace kexobj

#endif /* RUVEX_NEW_MESSAGE_H */
