#pragma once
// COM on the window thread: a single-threaded apartment, entered when something first needs
// COM (the shell opening a link, a screen reader's object handed over), left when the
// application ends. The application owns it.
class TComApartment {
public:
    TComApartment() = default;
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;
    ~TComApartment() { Leave(); }

    // Makes the calling thread a single-threaded apartment, the first time; false when COM
    // cannot be had. A thread already in another kind of apartment can use COM all the same.
    bool Enter();
    // Undoes Enter, where the apartment was entered here.
    void Leave();

private:
    enum class TState { NotYet, Ours, Others, Missing } FState = TState::NotYet;
};

// The window thread's apartment, which the application sets when it initialises: what needs
// COM enters it. Null before.
inline TComApartment* WindowThreadApartment = nullptr;
