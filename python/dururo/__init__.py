"""dururo: derivatives of SQL expressions, written as SQL."""
