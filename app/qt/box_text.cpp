// SPDX-License-Identifier: MIT
#include "app/qt/box_text.h"

#include "app/qt/code_page.h"
#include "text/line_ends.h"

namespace tavrel::app::qt {

text::Text from_box_text(const QString& text) {
  // The multi-line boxes give their line breaks as "\n" (toPlainText folds U+2028 and U+2029).
  // GBK writes "\n" as the byte LF, and no byte of a two-byte character is LF, so each LF byte
  // of the GBK text becomes CR LF there, as it would have from "\r\n" in the box's text.
  return text::lf_to_crlf(app::qt::to_gbk(text));
}

QString to_box_text(std::string_view gbk) {
  return app::qt::from_gbk(gbk);
}

}  // namespace tavrel::app::qt
