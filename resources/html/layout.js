// Forces style and layout.
document.body.offsetHeight;
return true;
