#pragma once

class QLineEdit;

// Shows and keeps what is typed into the box in upper case, the cursor where it was. Names,
// descriptions and customer texts are stored in upper case.
void upperCaseAsTyped(QLineEdit *edit);
