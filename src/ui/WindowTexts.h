#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every text the main window shows of its own, exactly as the user sees it (UTF-8). The texts
// of the actions' message boxes live with the actions, in the core.
namespace zeltrovan::ui::texts {

inline constexpr const char* WindowCaption = "ZELTROVAN";

inline constexpr const char* Button1Caption = "ОБРАБОТАТЬ ФАЙЛ";
inline constexpr const char* Button2Caption = "ВЫЙТИ";
inline constexpr const char* Button3Caption = "Сохранить функц.";
inline constexpr const char* Button4Caption = "СПЕКТР !";
inline constexpr const char* Button5Caption = "ПРОИЗВОДНАЯ";
inline constexpr const char* Button6Caption = "3-SIGMA";
inline constexpr const char* Button7Caption = "УБРАТЬ СМЕЩЕНИЕ";
inline constexpr const char* Button8Caption = "Сохранить спектр";

inline constexpr const char* Label1Caption = "Центральный";
inline constexpr const char* Label2Caption = "Знакоместа:";
inline constexpr const char* Label3Caption = "Обработан файл:";
inline constexpr const char* Label4Caption = "ВРЕМЯ";
inline constexpr const char* Label5Caption = "с";
inline constexpr const char* Label6Caption = "по";
inline constexpr const char* Label7Caption = "ФУНКЦИЯ";
inline constexpr const char* Label8Caption = "с";
inline constexpr const char* Label9Caption = "по";
inline constexpr const char* Label10Caption = "Игнорировать";
inline constexpr const char* Label11Caption = "первые";
inline constexpr const char* Label12Caption = "строк";
inline constexpr const char* Label13Caption = "период";

inline constexpr const char* Chart1BottomTitle = "Время";
inline constexpr const char* Chart1LeftTitle = "Функция";
inline constexpr const char* Chart3LeftTitle = "Производная";
inline constexpr const char* Chart2BottomTitle = "Периоды компонент";
inline constexpr const char* Chart2LeftTitle = "Амплитуды";

inline constexpr const char* ChartCopiedToClipboard = "Диаграмма скопирована в буфер.";
inline constexpr const char* ChartSavedToFile = "Диаграмма скопирована в файл.";
// The exit box's first line; the configured contacts and the program's version follow it.
inline constexpr const char* AuthorBoxHeading = "Автор метода и программы";

// The progress dialog of a long reading.
inline constexpr const char* ReadingFile = "Чтение файла…";
inline constexpr const char* CancelReading = "Отмена";
// After the reading was stopped by that dialog's cancel: the points read before it stay.
inline std::string ReadingStopped(std::size_t points) {
    return "Чтение файла прервано! Прочитано точек: " + std::to_string(points);
}

// The general error report of a failure that carries no description of its own.
inline constexpr const char* UnknownFailure = "Unexpected failure";

// Failures of the window's own work with the clipboard and the chosen file's folder.
inline constexpr const char* CannotOpenClipboard = "Cannot open clipboard";

inline std::string CannotChangeToFolder(std::string_view folder, std::string_view reason) {
    return "Cannot change to folder \"" + std::string(folder) + "\": " + std::string(reason);
}

} // namespace zeltrovan::ui::texts
