#pragma once
// The application's style: Fusion, drawn in the skin's looks where a skin gives them (button
// faces, group box frames, edit box borders, list frames and headers). Without a skin it draws
// as Fusion does. Password boxes show a "*" for each character, as the users know it.

#include <QProxyStyle>

#include <optional>

#include "ui/Skin.h"

namespace zorvik::ui::qt {

class SkinStyle final : public QProxyStyle {
 public:
  // Takes ownership of base.
  explicit SkinStyle(QStyle* base);

  // The looks to draw from now on; a kind the skin leaves out keeps Fusion's.
  void SetLooks(const Skin& skin);

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget) const override;

 private:
  void DrawButtonFace(const QStyleOption& option, QPainter& painter) const;
  void DrawEditFrame(const QStyleOption& option, QPainter& painter, const QWidget* widget) const;
  void DrawListFrame(const QStyleOption& option, QPainter& painter) const;
  void DrawHeader(const QStyleOption& option, QPainter& painter, bool section) const;
  void DrawGroupBox(const QStyleOptionComplex& option, QPainter& painter,
                    const QWidget* widget) const;

  std::optional<ButtonLook> button_;
  std::optional<GroupBoxLook> groupBox_;
  std::optional<EditLook> edit_;
  std::optional<ListLook> list_;
};

}  // namespace zorvik::ui::qt
