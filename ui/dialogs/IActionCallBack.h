#pragma once
#include <string>

// The answer channel of a question dialog: the asking code hands the dialog a
// callback, and the dialog calls it with the answer ("yes", "no", a name...).
class IActionCallBack {
public:
    virtual ~IActionCallBack() = default;
    // True asks the dialog that called it to close.
    virtual bool Invoke(const std::string& answer) = 0;
};

// An answer callback that calls a member function of an object (not owned).
template <class Owner>
class EnterCallBack : public IActionCallBack {
public:
    using TMember = bool (Owner::*)(const std::string&);

    EnterCallBack(Owner* target, TMember function) : object(target), member(function) {}
    bool Invoke(const std::string& answer) override { return (object->*member)(answer); }

private:
    Owner* object;
    TMember member;
};
