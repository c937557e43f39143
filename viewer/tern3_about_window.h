#pragma once
// The about window of `tern3` ("A propos..."): "TernView", its version, the maker's mark.

#include <QDialog>

namespace kvo {

class TFormTern3About : public QDialog {
    Q_OBJECT
  public:
    explicit TFormTern3About(QWidget* parent = nullptr);
    // The guide page the "Guide de l'utilisateur" button opens.
    QString guidePage;
};

// The maker's mark of `tern3`: a detector's tube under its plateau curve.
QPixmap Tern3Logo(int size);

}  // namespace kvo
