// The scanned word and its line beside a finding of a recognised text: the
// page image's box as it is, and the strip of the page across the box's
// rows with the box outlined. Zoomed with Ctrl+wheel, with + and − (0:
// 100 %) when it has the focus, or through ZoomIn/ZoomOut (the review
// window's Ctrl++ and Ctrl+−). It keeps the last page image it read.
#ifndef LUMEK_UI_SCAN_VIEW_H_
#define LUMEK_UI_SCAN_VIEW_H_

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace lumek {

class ScanView : public QWidget {
  Q_OBJECT

 public:
  explicit ScanView(QWidget* parent = nullptr);

  // Shows `box` (in the image's pixels) of the image file at `path`, with
  // `caption` above it; false, and nothing kept, when the file is no image
  // Qt can read or the box lies outside it.
  bool ShowBox(const QString& path, const QRect& box, const QString& caption);

  // The scale of the image's pixels on the screen; 1 is 100 %. Until the
  // reader zooms, each box is fitted to the view's height.
  double zoom() const { return zoom_; }
  void SetZoom(double zoom);
  void ZoomIn();
  void ZoomOut();

  QSize sizeHint() const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Render();
  void FitZoom();

  QString path_;  // of page_
  QImage page_;
  QRect box_;
  QString caption_text_;
  double zoom_ = 1;
  bool zoomed_ = false;  // the reader chose the zoom

  QLabel* caption_ = nullptr;         // "ScanCaption"
  QScrollArea* word_area_ = nullptr;  // "ScanWordArea"
  QLabel* word_ = nullptr;            // "ScanWord": the box, zoomed
  QScrollArea* line_area_ = nullptr;  // "ScanLine"
  QLabel* line_ = nullptr;            // "ScanLineImage": the box's rows, the box outlined
};

}  // namespace lumek

#endif  // LUMEK_UI_SCAN_VIEW_H_
