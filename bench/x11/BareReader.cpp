// The floor of the X11 benchmark: a bare Qt 6 Widgets program, with none of the reader's code,
// that shows what the reader shows at each step the benchmark times, from the same demo site
// pages, in windows and controls of the reader's sizes and places (so the same rectangles
// apply):
//
//   - the main window with the latest updates' first page, and a category label (玄幻魔法)
//     whose click loads that category's list;
//   - a double click on a book opens a second window: the book page's information, then its
//     cover and its chapter list, fetched side by side as the reader does;
//   - a double click on a chapter fetches the chapter page and the service host's template,
//     writes the filled template to a file and shows it in a QWebEngineView, as the reader
//     does; the Right key, let go in the page, shows the next chapter.
//
// Plain Qt throughout, and libcurl for the pages, as the reader fetches them (each on a thread
// of its own, the answer handed to the window thread): QStringDecoder for GBK,
// QRegularExpression for the markup, Qt WebEngine linked as any Qt program links it (so its
// libraries and OpenGL share context load at start). The addresses come from ZORVIK_SITE_BASE
// and ZORVIK_SERVICE_BASE, as the reader takes them; page files go to
// $XDG_DATA_HOME/zorvik-bare.
//
// Built a second time with ZORVIK_BARE_WITHOUT_ENGINE: the same program without Qt WebEngine,
// the floor of the steps before a chapter (its book window shows no page).

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStyleFactory>
#include <QTreeWidget>
#ifndef ZORVIK_BARE_WITHOUT_ENGINE
#include <QQuickWindow>
#include <QWebEngineView>
#endif

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

QString Env(const char* name, const char* fallback) {
  const QByteArray value = qgetenv(name);
  return QString::fromUtf8(value.isEmpty() ? QByteArray(fallback) : value);
}

QString FromGbk(const QByteArray& bytes) { return QStringDecoder("GBK").decode(bytes); }
QByteArray ToGbk(const QString& text) { return QStringEncoder("GBK").encode(text); }

// The first capture of the pattern in the text, or "".
QString Capture(const QString& text, const QString& pattern) {
  const QRegularExpressionMatch m =
      QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(text);
  return m.hasMatch() ? m.captured(1) : QString();
}

// One page's bytes, empty when the fetch failed. Any thread.
QByteArray Fetch(const std::string& url) {
  QByteArray body;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) return body;
  auto append = +[](char* data, size_t size, size_t count, void* out) {
    static_cast<QByteArray*>(out)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
  };
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  if (curl_easy_perform(curl.get()) != CURLE_OK) body.clear();
  return body;
}

// The site and the service host. QNetworkAccessManager would be the plain Qt way, but against
// the demo site it takes some 25 ms a page on loopback where libcurl takes under 1 ms, and the
// reader fetches with libcurl.
class Site {
 public:
  Site()
      : site_(Env("ZORVIK_SITE_BASE", "http://127.0.0.1:18631")),
        service_(Env("ZORVIK_SERVICE_BASE", "http://127.0.0.1:18632")) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
  }
  const QString& SiteBase() const { return site_; }
  const QString& ServiceBase() const { return service_; }

  // Fetches on a thread of its own; done runs on the window thread, unless context has gone.
  void Get(const QString& url, QObject* context, std::function<void(QByteArray)> done) {
    std::thread([url = url.toStdString(), context = QPointer<QObject>(context),
                 done = std::move(done)] {
      QByteArray page = Fetch(url);
      QMetaObject::invokeMethod(
          qApp,
          [context, done, page = std::move(page)] {
            if (context) done(page);
          },
          Qt::QueuedConnection);
    }).detach();  // the program ends by a signal, with whatever is still on its way
  }

 private:
  QString site_, service_;
};

// Runs work on the window thread once what is queued before it has run, the repaints too: Qt
// queues a repaint below the normal priority, so a queued call (or a zero timer) would run
// before the window shows what changed.
void AfterRepaints(QObject* context, std::function<void()> work) {
  class Later final : public QObject {
   public:
    Later(QObject* parent, std::function<void()> work) : QObject(parent), work_(std::move(work)) {}
    bool event(QEvent* e) override {
      if (e->type() != QEvent::User) return QObject::event(e);
      deleteLater();
      work_();
      return true;
    }

   private:
    std::function<void()> work_;
  };
  QCoreApplication::postEvent(new Later(context, std::move(work)), new QEvent(QEvent::User),
                              Qt::LowEventPriority - 1);
}

QTreeWidget* MakeList(QWidget* parent, const QRect& place, const QStringList& titles,
                      const QList<int>& widths) {
  auto* list = new QTreeWidget(parent);
  list->setGeometry(place);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setAlternatingRowColors(true);  // white and pale blue rows, as the reader's
  QPalette palette = list->palette();
  palette.setColor(QPalette::AlternateBase, QColor(0xEC, 0xF6, 0xFF));
  list->setPalette(palette);
  list->setColumnCount(static_cast<int>(titles.size()));
  list->setHeaderLabels(titles);
  list->header()->setStretchLastSection(false);
  for (int i = 0; i < widths.size(); ++i) {
    list->setColumnWidth(i, widths[i]);
    list->setColumnHidden(i, widths[i] == 0);
  }
  return list;
}

QLabel* MakeLabel(QWidget* parent, const QRect& place, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(place);
  return label;
}

// The book window: 741x546 at (50, 50), its controls where the reader's book window lays them
// out with the side panel shown.
class BookWindow final : public QWidget {
 public:
  BookWindow(Site& site, QString id, QString title, QString author)
      : QWidget(nullptr, Qt::Window), site_(site), title_(std::move(title)) {
    setWindowTitle(QString());
    setGeometry(50, 50, 741, 546);
    setAttribute(Qt::WA_DeleteOnClose);
    info_ = new QGroupBox(QStringLiteral(u"文章信息"), this);
    info_->setGeometry(8, 8, 496, 529);
    info_->setAutoFillBackground(true);
    titleLabel_ = MakeLabel(info_, {24, 32, 176, 16});
    authorLabel_ = MakeLabel(info_, {208, 56, 96, 16});
    authorText_ = author;
    counts_ = MakeLabel(info_, {32, 88, 320, 90});
    counts_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cover_ = MakeLabel(info_, {376, 16, 105, 130});
    introduction_ = new QPlainTextEdit(info_);
    introduction_->setGeometry(7, 185, 482, 191);
    latest_ = MakeLabel(info_, {16, 392, 470, 48});
    latest_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    reader_ = new QGroupBox(this);
    reader_->setGeometry(8, 8, 496, 529);
    reader_->setAutoFillBackground(true);
    reader_->hide();

    auto* side = new QGroupBox(QStringLiteral(u"章节列表"), this);
    side->setGeometry(515, 48, 216, 489);
    chapters_ = MakeList(side, {4, 14, 207, 451},
                         {QStringLiteral(u"章节名"), QStringLiteral(u"地址")}, {200, 0});
    connect(chapters_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { ShowChapter(chapters_->indexOfTopLevelItem(item)); });

    folder_ = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
              QStringLiteral("/zorvik-bare");
    QDir().mkpath(folder_);
    site_.Get(site_.SiteBase() + "/Book/" + id + "/Index.aspx", this,
              [this](const QByteArray& page) { ShowInformation(FromGbk(page)); });
  }

 protected:
  // The page's keys reach the view's focus proxy, which the engine makes as it renders.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == proxy_ && e->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(e);
      if (key->key() == Qt::Key_Right && !key->isAutoRepeat()) {
        ShowChapter(chapters_->indexOfTopLevelItem(chapters_->currentItem()) + 1);
      }
    }
    return QWidget::eventFilter(watched, e);
  }

 private:
  void ShowInformation(const QString& page) {
    setWindowTitle(QStringLiteral(u"阅读：《") + title_ + QStringLiteral(u"》"));
    titleLabel_->setText(QStringLiteral(u"《") + title_ + QStringLiteral(u"》"));
    authorLabel_->setText(authorText_ + QStringLiteral(u" 著"));
    const QString li = QStringLiteral(R"re(</li><li class="li12">&nbsp;(\d+))re");
    counts_->setText(
        QStringLiteral(u"阅读量：%1    推荐量：%2\n\n收藏量：%3    字数统计：%4\n\n小说状态：%5")
            .arg(Capture(page, QStringLiteral(u"总点击数") + li),
                 Capture(page, QStringLiteral(u"总推荐数") + li),
                 Capture(page, QStringLiteral(u"总收藏数") + li),
                 Capture(page, QStringLiteral(u"完成字数") + li),
                 page.contains(QStringLiteral("booktext fl")) ? QStringLiteral(u"连载中")
                                                              : QStringLiteral(u"完结")));
    introduction_->setPlainText(
        QStringLiteral(u"【内容介绍】\n\n    ") +
        Capture(page, QStringLiteral(u"<!--简介开始-->(.*?)<!--简介结束-->")));
    latest_->setText(QStringLiteral(u"更新时间：") +
                     Capture(page, QStringLiteral(u"更新时间:(.*?)</font>")) +
                     QStringLiteral(u"\n\n最新章节：") +
                     Capture(page, QStringLiteral(R"re(#ff0000">(.*?)&nbsp;&nbsp;)re")));
    chapterFolder_ =
        Capture(page, QStringLiteral(u"<a href=\"([^\"]*)\"><font color=\"#FF0000\">点击阅读"));
    // The cover and the chapters come in side by side.
    site_.Get(
        site_.SiteBase() + Capture(page, QStringLiteral(R"re(<img class="img" src="([^"]*))re")),
        this, [this](const QByteArray& bytes) {
          QPixmap picture;
          picture.loadFromData(bytes);
          cover_->setPixmap(picture);
        });
    site_.Get(chapterFolder_, this,
              [this](const QByteArray& page) { ShowChapterList(FromGbk(page)); });
  }

  void ShowChapterList(const QString& page) {
    static const QRegularExpression row(
        QStringLiteral(R"re(<dd><a href="([^"]*)" title="([^"]*)">)re"));
    QList<QTreeWidgetItem*> items;
    for (auto it = row.globalMatch(page); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      items.push_back(new QTreeWidgetItem(QStringList{m.captured(2), m.captured(1)}));
    }
    chapters_->addTopLevelItems(items);
    // The engine starts once the list is on the screen, before the user picks a chapter, as
    // the reader prepares it.
    AfterRepaints(this, [this] { MakeView(); });
  }

  void MakeView() {
#ifndef ZORVIK_BARE_WITHOUT_ENGINE
    if (view_) return;
    view_ = new QWebEngineView(reader_);
    view_->setGeometry(8, 16, 480, 488);
    view_->page();  // the engine starts with the view's first page
    connect(view_, &QWebEngineView::loadFinished, this, [this] {
      if (QWidget* proxy = view_->focusProxy(); proxy && proxy != proxy_) {
        proxy_ = proxy;
        proxy->installEventFilter(this);
      }
    });
#endif
  }

  void ShowPage(const QString& file) {
#ifndef ZORVIK_BARE_WITHOUT_ENGINE
    view_->setUrl(QUrl::fromLocalFile(file));
    view_->setFocus();
#else
    (void)file;
#endif
  }

  void ShowChapter(int row) {
    QTreeWidgetItem* item = chapters_->topLevelItem(row);
    if (!item) return;
    chapters_->setCurrentItem(item);
    MakeView();
    reader_->show();
    reader_->raise();
    const QString title = item->text(0), name = item->text(1);
    const int move = ++move_;
    auto parts = std::make_shared<std::pair<QByteArray, QByteArray>>();
    auto both = [this, parts, title, name, move] {
      if (parts->first.isNull() || parts->second.isNull() || move != move_) return;
      WritePage(name, FillTemplate(parts->second, title, ChapterText(parts->first)));
      reader_->setTitle(title);
      ShowPage(folder_ + "/" + name);
    };
    site_.Get(chapterFolder_ + name, this, [parts, both](const QByteArray& page) {
      parts->first = page.isNull() ? QByteArray("") : page;
      both();
    });
    site_.Get(site_.ServiceBase() + "/ad/pagewisp/pagewisp.html", this,
              [parts, both](const QByteArray& page) {
                parts->second = page.isNull() ? QByteArray("") : page;
                both();
              });
  }

  // The chapter's paragraphs in GBK, as the page sent them, without the site's own lines.
  static QByteArray ChapterText(const QByteArray& page) {
    const QByteArray start = "</script></div>", separator = "<br><br>";
    const qsizetype from = page.indexOf(start);
    const qsizetype to = page.indexOf("<div id=", from + 1);
    if (from < 0 || to < 0) return {};
    QByteArray text = page.mid(from + start.size(), to - from - start.size()).replace("</div>", "");
    QByteArray kept;
    for (qsizetype at = 0; at < text.size();) {
      qsizetype end = text.indexOf(separator, at);
      if (end < 0) end = text.size();
      const QByteArray paragraph = text.mid(at, end - at);
      if (!paragraph.contains("Velto") && !paragraph.contains("www")) kept += paragraph + separator;
      at = end + separator.size();
    }
    return kept;
  }

  static QByteArray FillTemplate(QByteArray page, const QString& title, const QByteArray& text) {
    const QByteArray textMarker = ToGbk(QStringLiteral(u"<!--正文开始-->"));
    page.replace(ToGbk(QStringLiteral(u"<!--章节名-->")), ToGbk(title));
    page.replace(textMarker, textMarker + text);
    return page;
  }

  void WritePage(const QString& name, const QByteArray& bytes) {
    QSaveFile file(folder_ + "/" + name);  // a new file renamed over the old one
    if (file.open(QIODevice::WriteOnly)) {
      file.write(bytes);
      file.commit();
    }
  }

  Site& site_;
  QString title_, authorText_, chapterFolder_, folder_;
  QGroupBox* info_ = nullptr;
  QGroupBox* reader_ = nullptr;
  QLabel *titleLabel_ = nullptr, *authorLabel_ = nullptr, *counts_ = nullptr, *cover_ = nullptr,
         *latest_ = nullptr;
  QPlainTextEdit* introduction_ = nullptr;
  QTreeWidget* chapters_ = nullptr;
#ifndef ZORVIK_BARE_WITHOUT_ENGINE
  QWebEngineView* view_ = nullptr;
#endif
  QPointer<QWidget> proxy_;
  int move_ = 0;
};

// The main window: 874x622 at (50, 50), the book list and one category label where the
// reader's are.
class MainWindow final : public QWidget {
 public:
  explicit MainWindow(Site& site) : site_(site) {
    setWindowTitle(QStringLiteral("BareReader"));
    setGeometry(50, 50, 874, 622);
    setFixedSize(874, 622);
    auto* categories = new QGroupBox(this);
    categories->setGeometry(8, 56, 168, 176);
    category_ = MakeLabel(categories, {16, 40, 56, 16}, QStringLiteral(u"玄幻魔法"));
    category_->setCursor(Qt::PointingHandCursor);
    category_->installEventFilter(this);
    group_ = new QGroupBox(QStringLiteral(u"最近更新"), this);
    group_->setGeometry(184, 56, 680, 552);
    books_ = MakeList(group_, {8, 16, 664, 504},
                      {QStringLiteral(u"文章名称"), QStringLiteral(u"最新章节"),
                       QStringLiteral(u"作者"), QStringLiteral(u"更新时间"), QStringLiteral("id")},
                      {150, 310, 100, 100, 0});
    connect(books_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
      auto* book = new BookWindow(site_, item->text(4), item->text(0), item->text(2));
      book->setFocusPolicy(Qt::ClickFocus);
      book->setFocus();
      book->show();
      book->activateWindow();
    });
    LoadList(QStringLiteral(u"最近更新"), "/Book/ShowBookList.aspx?page=1");
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == category_ && e->type() == QEvent::MouseButtonRelease)
      LoadList(category_->text(), "/Book/ShowBookList.aspx?tclassid=1&page=1");
    return QWidget::eventFilter(watched, e);
  }

 private:
  void LoadList(const QString& caption, const QString& path) {
    group_->setTitle(caption);
    const int load = ++load_;
    site_.Get(site_.SiteBase() + path, this, [this, load](const QByteArray& page) {
      if (load == load_) ShowList(FromGbk(page));
    });
  }

  void ShowList(const QString& page) {
    static const QRegularExpression row(QStringLiteral(
        R"re(<li class="fl tl pd8 lm" style="width:48%;"><a href="/Book/(\d+)/Index.aspx">(.*?)</a>  &nbsp;&nbsp;  <a href="[^"]*">(.*?)</a></li><li class="fl tr" style="width:18%;">(.*?)</li>.*?<li class="fl tc" style="width:7%;">(.*?)</li>)re"));
    QList<QTreeWidgetItem*> items;
    for (auto it = row.globalMatch(page); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      QString title = m.captured(2);
      title.remove(QStringLiteral(u"txt下载"));
      auto* item = new QTreeWidgetItem(
          QStringList{title.trimmed(), m.captured(3), m.captured(4), m.captured(5), m.captured(1)});
      item->setTextAlignment(3, Qt::AlignCenter);
      items.push_back(item);
    }
    books_->clear();
    books_->addTopLevelItems(items);
  }

  Site& site_;
  QLabel* category_ = nullptr;
  QGroupBox* group_ = nullptr;
  QTreeWidget* books_ = nullptr;
  int load_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
#ifndef ZORVIK_BARE_WITHOUT_ENGINE
  // A chapter is text: the engine's view draws in software, so no OpenGL is loaded and the
  // window that holds the view stays a plain window (drawn with OpenGL, Qt would make it again
  // under a new id when the view first shows).
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
  QApplication app(argc, argv);
  // The reader's look: Fusion and a 12-pixel CJK font.
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(12);
  app.setFont(font);
  Site site;
  MainWindow window(site);
  // The window itself takes the focus, as the reader's does: no list takes it (and repaints)
  // when the window becomes active.
  window.setFocusPolicy(Qt::ClickFocus);
  window.setFocus();
  window.show();
  window.activateWindow();
  return app.exec();
}
